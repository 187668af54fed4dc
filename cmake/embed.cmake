# Turns a text file into a C++ source that defines it as a character array.
# usage: cmake -DINPUT=... -DOUTPUT=... -DNAMESPACE=... -DNAME=... -P embed.cmake
file(READ "${INPUT}" content HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${content}")
file(WRITE "${OUTPUT}"
    "// Generated from ${INPUT}; do not edit.\n"
    "namespace ${NAMESPACE} {\nextern const char ${NAME}[] = {${bytes} 0};\n}\n")

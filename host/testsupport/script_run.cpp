/*
 * Splits the run's transcript into lines, each without its newline; an empty transcript gives
 * none.
 */
#include "script_run.h"

namespace testutil {

std::vector<std::string> ScriptRun::Lines() const {
    std::vector<std::string> lines;
    std::istringstream in(transcript.str());
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

} // namespace testutil

// The words the tool's users write for a port's line-setting choices (`linvane comm set`'s
// options, the site file's keys): each word and the list choice it stands for.
#pragma once

#include "linesettings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace linvane {

using LineWords = std::vector<std::pair<std::string, uint32_t>>;
// In the order the help shows them.
inline const LineWords kParityWords = {{"none", kParityNone},
                                       {"odd", kParityOdd},
                                       {"even", kParityEven},
                                       {"mark", kParityMark},
                                       {"space", kParitySpace}};
inline const LineWords kStopBitsWords = {
    {"1", kStopBitsOne}, {"1.5", kStopBitsOneAndHalf}, {"2", kStopBitsTwo}};
inline const LineWords kFlowWords = {
    {"none", kFlowNone}, {"xonxoff", kFlowXonXoff}, {"hardware", kFlowHardware}};

inline std::vector<std::string> Names(const LineWords& words) {
    std::vector<std::string> names;
    for (const auto& [word, value] : words)
        names.push_back(word);
    return names;
}

// The choice a word stands for, or nullopt.
inline std::optional<uint32_t> ChoiceOfWord(const LineWords& words, const std::string& word) {
    for (const auto& [w, value] : words)
        if (w == word)
            return value;
    return std::nullopt;
}

// The word of a choice, or "" when no word stands for it.
inline std::string WordOfChoice(const LineWords& words, uint32_t choice) {
    for (const auto& [w, value] : words)
        if (value == choice)
            return w;
    return {};
}

} // namespace linvane

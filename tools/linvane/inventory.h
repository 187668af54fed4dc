// What is installed, for a person: the listing of the survey of the installation, the
// adapter models the device installer knows, and the adapter an ADAPTER argument names.
#pragma once

#include "survey.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace linvane {

// `linvane list`: the survey as a person reads it (every adapter with its ports, every
// other serial port, COM numbers held by more than one port) and as one JSON object.
nlohmann::ordered_json ToJson(const Survey& survey);
void Print(const Survey& survey, std::ostream& out);
// One adapter of the survey with its ports, as `linvane install` shows what it installed.
nlohmann::ordered_json ToJson(const Survey& survey, const SurveyAdapter& adapter);
void Print(const Survey& survey, const SurveyAdapter& adapter, std::ostream& out);
std::string DottedIp(uint32_t ip);
// The name a port shows: its "FRIENDLYNAME", else its "DeviceDesc".
std::string ShownName(const SurveyPort& p);
// The adapter's model name in the device installer's database, or "".
std::string ModelName(const SurveyAdapter& a);

// A model of the device installer's database: the hardware-identifier prefix as written
// there, its name and its number of ports; nullopt for an unknown model (case-insensitive).
struct ModelEntry {
    std::string prefix, name;
    uint32_t ports = 0;
};
const std::vector<ModelEntry>& Models();
std::optional<ModelEntry> FindModel(const std::string& prefix);

// The key under which the adapters' device keys lie: "Enum\Root\ZelkorLinvane".
std::string AdapterRoot();

// The adapter's device key for an ADAPTER argument: a key path, "ZelkorLinvane\NNNN" or
// "NNNN"; nullopt when no such adapter is installed.
std::optional<std::string> ResolveAdapter(const std::string& arg);

} // namespace linvane

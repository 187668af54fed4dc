// The rows of the home screen's device tree, made from the survey of the installation:
// every adapter (its description, with its model and address where there is room) and
// under it its ports by port number (their friendly names), then the node "Other ports"
// with the serial ports that belong to no adapter. A pure function of the survey, so
// that the list, its drawing and its tests read the same rows.
#pragma once

#include "survey.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace linvane {

enum class RowKind {
    adapter,
    adapterPort, // a port of the adapter above it
    otherPorts,  // the node of the ports of no adapter
    otherPort,
};

struct ManagerRow {
    RowKind kind = RowKind::adapter;
    std::string text;   // what the row always shows
    std::string detail; // shown after the text where the row has room ("" for none)
    std::string path;   // the device's key; "" for the node
    uint32_t ports = 0; // an adapter's ports, as the tree lists them
    int16_t level = 0;  // indentation: 0 for adapters and the node, 1 below them
    // The tree's connecting lines (hierdraw.h): a row below a parent carries the parent's
    // line on through it unless it is the last child.
    uint32_t connect = 0;
    int16_t picture = 0; // cell of the picture strip: 0 an adapter or the node, 1 a port

    bool operator==(const ManagerRow&) const = default;
};

// Which buttons of the home screen act on a row.
bool HasProperties(RowKind kind); // every device; not the node
bool IsRemovable(RowKind kind);   // adapters only: their ports go with them

// The rows of the survey; `otherPortsLabel` names the node (omitted when every port
// belongs to an adapter).
std::vector<ManagerRow> ManagerRows(const Survey& survey, const std::string& otherPortsLabel);

// The row that stands for the same device as `previous` (or the node), else the row now
// at `previousIndex` (the last row when the list got shorter); nullopt for an empty list.
std::optional<size_t> KeptSelection(const std::vector<ManagerRow>& rows, const ManagerRow& previous,
                                    size_t previousIndex);

} // namespace linvane

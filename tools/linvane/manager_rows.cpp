/*
 * Builds the flat rows the home screen's tree draws. Each adapter gets a level-0 row followed by
 * its ports at level 1. Then, when any survey port has no adapter, an "other ports" node follows,
 * and those ports come after it. Each child row carries its parent's connecting line except the
 * last under that parent. KeptSelection maps an old selection onto rebuilt rows by kind and path,
 * falling back to the old index.
 */
#include "manager_rows.h"

#include "inventory.h"

namespace linvane {

namespace {

constexpr int16_t kPictureParent = 0;
constexpr int16_t kPicturePort = 1;
// Set on every child except the last, so the parent's line stops at the last child.
constexpr uint32_t kLineThroughLevel0 = 1; // bit 0: the parent's line runs on through the row

ManagerRow ChildRow(RowKind kind, const SurveyPort& port, bool last) {
    ManagerRow row;
    row.kind = kind;
    // The name falls back from ShownName to the port name, then to the device path.
    row.text = ShownName(port);
    if (row.text.empty())
        row.text = port.portName.empty() ? port.path : port.portName;
    row.path = port.path;
    row.level = 1;
    row.connect = last ? 0 : kLineThroughLevel0;
    row.picture = kPicturePort;
    return row;
}

} // namespace

bool HasProperties(RowKind kind) {
    return kind != RowKind::otherPorts;
}

bool IsRemovable(RowKind kind) {
    return kind == RowKind::adapter;
}

std::vector<ManagerRow> ManagerRows(const Survey& survey, const std::string& otherPortsLabel) {
    std::vector<ManagerRow> rows;
    for (const SurveyAdapter& a : survey.adapters) {
        ManagerRow row;
        row.kind = RowKind::adapter;
        const std::string model = ModelName(a);
        row.text = !a.displayName.empty() ? a.displayName : !model.empty() ? model : a.instance;
        const std::string shownModel = model.empty() ? "unknown model " + a.hdIdPrefix : model;
        row.detail = (row.text == shownModel ? "" : shownModel + ", ") + DottedIp(a.ipAddress) +
                     ":" + std::to_string(a.tcpPort);
        row.path = a.path;
        row.ports = uint32_t(a.ports.size());
        row.picture = kPictureParent;
        rows.push_back(row);
        // Counts down so that only the final port sees `--left == 0`; with 4 ports, `left` goes 3,
        // 2, 1, 0.
        size_t left = a.ports.size();
        // The pair's key is not used; `index` points into survey.ports.
        for (const auto& [child, index] : a.ports)
            rows.push_back(ChildRow(RowKind::adapterPort, survey.ports[index], --left == 0));
    }
    std::vector<const SurveyPort*> others;
    // The pointers stay valid through the call, as `survey` is const and not changed here.
    for (const SurveyPort& p : survey.ports)
        if (!survey.AdapterOf(p))
            others.push_back(&p);
    // With every port under an adapter, no node row is added.
    if (others.empty())
        return rows;
    ManagerRow node;
    node.kind = RowKind::otherPorts;
    node.text = otherPortsLabel;
    node.picture = kPictureParent;
    rows.push_back(node);
    for (size_t i = 0; i < others.size(); ++i)
        rows.push_back(ChildRow(RowKind::otherPort, *others[i], i + 1 == others.size()));
    return rows;
}

// The first row with the same kind and path wins; the node's empty path matches the node again.
// Otherwise the index is clamped: if a removed adapter was row 5, the selection stays at index 5,
// which may now be the node.
std::optional<size_t> KeptSelection(const std::vector<ManagerRow>& rows, const ManagerRow& previous,
                                    size_t previousIndex) {
    if (rows.empty())
        return std::nullopt;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].kind == previous.kind && rows[i].path == previous.path)
            return i;
    return std::min(previousIndex, rows.size() - 1);
}

} // namespace linvane

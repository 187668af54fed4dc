// What the host tells the program that runs its property sheets: a sheet applied (OK or
// Apply, once every page accepted). A program that keeps its state in a file saves it
// there, so that what was applied is kept whatever happens to the program next.
#pragma once

#include <functional>
#include <string>

namespace linvhost {

// Called with the sheet's title after its pages applied, before OK closes the sheet.
using SheetAppliedListener = std::function<void(const std::string& sheetTitle)>;

// Makes `listener` the one that hears of applied sheets for the lifetime of this object;
// the end of an installation leaves no listener. One at a time.
class SheetAppliedListening {
  public:
    explicit SheetAppliedListening(SheetAppliedListener listener);
    ~SheetAppliedListening();
    SheetAppliedListening(const SheetAppliedListening&) = delete;
    SheetAppliedListening& operator=(const SheetAppliedListening&) = delete;
};

} // namespace linvhost

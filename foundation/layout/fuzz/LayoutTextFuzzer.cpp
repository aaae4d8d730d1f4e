// Layout texts come from the dialogs' own code, but the engine must still
// never crash or read outside its lists on any text: split the input into
// rows, lay it out at a few client sizes with controls registered under the
// names the text uses.
#include "CEva.h"
#include "CEvaLayout.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    CEva eva;
    CEvaLayout layout;
    size_t start = 0;
    int widgets = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        CEvaRow row(text.substr(start, end - start));
        eva.AddRow(row);
        for (int i = 0; i < row.GetCellCount() && widgets < 64; ++i, ++widgets)
            layout.AddWidget(row.GetCell(i), (widgets * 7) % 50, (widgets * 13) % 40);
        start = end + 1;
    }
    layout.SetLayout(eva);
    layout.ComputeLayout(640, 480);
    layout.ComputeLayout(0, 0);
    layout.ComputeLayout(-100, 100000);
    return 0;
}

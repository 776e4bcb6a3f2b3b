// Reads the input as a PCX file, takes its palette and decodes every scan line, as the
// picture reader does.

#include "formats/PCXFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Quillet::Formats;
    if (size > 1 << 20) return 0;
    try {
        Quillet::TMemoryStream stream(std::vector<uint8_t>(data, data + size));
        TPCXFile file;
        file.LoadFromStream(stream);
        (void)file.Palette();
        TPCXDecoder decoder(file);
        for (int y = 0; y < file.Height; ++y)
            decoder.DecodeScanLine();
    } catch (const Quillet::Exception&) {
    }
    return 0;
}

// Loads the input as an XMP packet. A packet that loads is written out as a generated
// packet, which must load again and give the same text when written once more: whatever
// we write, we can read.

#include "exif/StreamHelper.h"
#include "exif/XMPUtils.h"
#include "platform/Streams.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

std::string Generated(Vexa::Exif::TXMPPacket& packet) {
    // A change of About drops the loaded text, so the model itself is written.
    const std::u16string about = packet.About();
    packet.SetAbout(about + u"x");
    packet.SetAbout(about);
    return packet.RawXML();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Vexa::Exif;
    if (size > 1 << 16) return 0;
    try {
        TUserMemoryStream stream(data, static_cast<int64_t>(size));
        TXMPPacket packet;
        if (!packet.TryLoadFromStream(stream)) return 0;
        const std::string first = Generated(packet);
        TXMPPacket again;
        TUserMemoryStream written(first.data(), static_cast<int64_t>(first.size()));
        if (!again.TryLoadFromStream(written)) abort();
        if (Generated(again) != first) abort();
    } catch (const Quillet::Exception&) {
    }
    return 0;
}

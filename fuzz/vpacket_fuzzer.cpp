// Feeds arbitrary datagrams to the discovery datagram codec as the broadcast
// finder reads them: a 256-byte buffer, the name into a 40-byte one, then the id
// and the remaining elements. AddressSanitizer catches any read or write past
// either buffer.

#include "vpacket.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    constexpr int Capacity = 256;
    // Exactly sized heap buffers, so that the sanitizer sees their ends.
    std::unique_ptr<char[]> buffer(new char[Capacity]);
    std::unique_ptr<char[]> name(new char[40]);
    std::memset(buffer.get(), 0, Capacity);
    std::memcpy(buffer.get(), data, size < size_t(Capacity) ? size : size_t(Capacity));

    VPacket packet;
    if (!packet.assign(buffer.get(), Capacity))
        return 0;
    const int length = size > 0xFFFF ? 0xFFFF : int(size);
    if (packet.deserialize(length) != VPacket::DeserializeOk)
        return 0;

    for (int i = 0; i < packet.elementCount() && i < 300; ++i) {
        quint16 got = 0;
        quint32 id = 0;
        if (!packet.extractByteArray(name.get(), 40, &got) && !packet.extractU32(&id))
            break;
    }

    // Answering in the same buffer, as the responder does.
    packet.reset();
    packet.setFunction(0);
    packet.setStatus(1);
    packet.addByteArray(reinterpret_cast<const char *>(data), quint16(size > 300 ? 300 : size));
    packet.addU32(uint32_t(size));
    packet.serialize();
    return 0;
}

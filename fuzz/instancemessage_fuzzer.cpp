// What a later start sends to the running player, as any bytes on the socket. Besides not
// crashing: a message taken as complete holds only absolute paths and is exactly the encoding of
// those paths; one taken as incomplete is a beginning of some message within the size limit.
#include "fuzzcheck.h"
#include "instancemessage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray received(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const instancemessage::Decoded decoded = instancemessage::Decode(received);
    switch (decoded.state) {
    case instancemessage::State::Complete:
        for (const QByteArray& path : decoded.paths)
            Check(path.startsWith('/') && !path.contains('\0'), "paths are absolute, without NUL");
        Check(decoded.size >= 4 && decoded.size <= received.size(), "a message lies in what came");
        // The last message of a list re-encodes to its own bytes.
        if (!decoded.more)
            Check(instancemessage::Encode(decoded.paths) ==
                      QList<QByteArray>{received.left(decoded.size)},
                  "a complete message re-encodes");
        Check(decoded.problem.isEmpty(), "a complete message has no problem");
        break;
    case instancemessage::State::Incomplete:
        Check(received.size() < 4 + instancemessage::kMaxPayload, "an incomplete message fits");
        Check(decoded.paths.isEmpty(), "an incomplete message gives no paths");
        break;
    case instancemessage::State::Malformed:
        Check(!decoded.problem.isEmpty() && decoded.paths.isEmpty(),
              "a malformed message says why and gives no paths");
        break;
    }
    return 0;
}

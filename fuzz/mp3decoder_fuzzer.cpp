// The device's decoder on any bytes as the content of a file: open it, decode it to the end,
// seek and decode again, as a play, a stop and a play again do. It must not crash, hang or read
// or write outside its buffers, and what it reports must fit what it decoded.
#include "fuzzcheck.h"
#include "mcierror.h"
#include "memoryfile.h"
#include "mp3decoder.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Frames asked for per read: what the device asks for, a few times over.
constexpr std::size_t kFramesPerRead = 4096;
// Far more reads than any input of this size can fill; more would mean the decoder loops.
constexpr int kMaxReads = 100000;

// Decodes to the end or the first error; the frames decoded.
std::int64_t DecodeAll(Mp3Decoder& decoder, std::vector<std::int16_t>& samples) {
    std::int64_t frames = 0;
    for (int reads = 0; reads < kMaxReads; ++reads) {
        const Mp3Decoder::ReadResult result = decoder.Read(samples.data(), kFramesPerRead);
        Check(result.frames <= kFramesPerRead, "a read fills no more than it was given");
        frames += static_cast<std::int64_t>(result.frames);
        if (result.status != Mp3Decoder::ReadStatus::Data)
            return frames;
    }
    Check(false, "the decoder comes to an end");
    return frames;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A file in memory: a regular file to the decoder, named by its /proc path.
    const MemoryFile file("mp3", data, size);
    const std::string& path = file.Path();

    Mp3Decoder decoder;
    std::string error;
    const int opened = decoder.Open(path, &error);
    if (opened == mcierror::kNone) {
        Check(decoder.Rate() > 0, "an open file has a rate");
        Check(decoder.Channels() == 1 || decoder.Channels() == 2, "an open file is mono or stereo");
        // Room for the largest read at two channels; the end of the buffer is never touched.
        std::vector<std::int16_t> samples(kFramesPerRead * 2);
        const std::int64_t frames = DecodeAll(decoder, samples);
        Check(decoder.PositionFrames() == frames, "the position counts the frames decoded");
        const std::int64_t length = decoder.LengthFrames();
        Check(length >= -1, "a length is found or said to be unknown");
        Check(decoder.PositionFrames() == frames, "finding the length keeps the position");
        if (frames > 0 && decoder.Seek(frames / 2)) {
            Check(decoder.PositionFrames() >= 0, "a seek lands inside the file");
            DecodeAll(decoder, samples);
        }
    } else {
        Check(opened == mcierror::kInvalidFile, "a file without MP3 is an invalid file");
        Check(!error.empty(), "a failed open says why");
    }
    return 0;
}

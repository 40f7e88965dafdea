/*
 * Streams float frames into a WAV file through one libsndfile handle. open() resets the state,
 * write() counts frames and latches the first failure, and close() reports it, so a caller that
 * checks only close() still learns of a bad write. writeWav() runs the three in that order.
 */
#include "engine/wav.h"

#include <sndfile.h>

namespace engine {

namespace {
bool fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}
}  // namespace

WavWriter::~WavWriter() {
    close();
}

bool WavWriter::open(const std::filesystem::path& path, int channels, int sampleRate,
                     std::string* error) {
    // Ends a file still open from earlier use, so its handle is not leaked; that file's result is
    // dropped.
    close();
    if (channels < 1 || sampleRate <= 0) return fail(error, "bad channel count or sample rate");
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    file_ = sf_open(path.c_str(), SFM_WRITE, &info);
    // With no handle to ask, sf_strerror(nullptr) gives the reason for the failed open.
    if (!file_)
        return fail(error, "could not create " + path.string() + ": " + sf_strerror(nullptr));
    // Clip instead of wrapping around when a float sample is out of range.
    sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    path_ = path;
    channels_ = channels;
    frames_ = 0;
    failed_ = false;
    return true;
}

bool WavWriter::write(const float* interleaved, std::size_t frames) {
    if (!file_ || failed_) return false;
    if (frames == 0) return true;
    const auto want = static_cast<sf_count_t>(frames);
    const sf_count_t wrote = sf_writef_float(file_, interleaved, want);
    // A short write counts what landed, then blocks further writes until the next open(): 300 of
    // 512 frames adds 300 and sets failed_.
    if (wrote > 0) frames_ += wrote;
    failed_ = wrote != want;
    return !failed_;
}

bool WavWriter::close(std::string* error) {
    if (!file_) return true;
    const int closed = sf_close(file_);  // rewrites the header with the final lengths
    file_ = nullptr;
    if (failed_ || closed != 0) return fail(error, "could not write " + path_.string());
    return true;
}

bool writeWav(const std::filesystem::path& path, const float* interleaved, std::size_t frames,
              int channels, int sampleRate, std::string* error) {
    WavWriter writer;
    if (!writer.open(path, channels, sampleRate, error)) return false;
    writer.write(interleaved, frames);
    return writer.close(error);
}

}  // namespace engine

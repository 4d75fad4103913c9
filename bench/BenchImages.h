// Large uncompressed images written at bench start-up: an attached text label padded to whole records,
// then the lines. Removed again when the bench program ends.
#pragma once

#include "display/PaletteStore.h"
#include "platform/Services.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

// Owns one temporary image file: the constructor writes it, the destructor deletes it. Copying is
// deleted because a copy would hold the same path, and the first of the two destroyed would remove
// the file under the other.
class BenchImageFile {
public:
    // 16-bit samples are written most significant byte first (MSB_INTEGER).
    BenchImageFile(int width, int height, int sampleBits) {
        char tmpl[] = "/tmp/keldan-bench-XXXXXX.IMG";
        // The 4 is the length of the ".IMG" suffix that must stay in place. mkstemps puts the
        // unique name into tmpl itself, so the path can be taken from tmpl only after this call.
        const int fd = mkstemps(tmpl, 4);
        if (fd < 0)
            std::abort();
        m_path = tmpl;
        const int bytesPerSample = sampleBits / 8;
        const int recordBytes = width * bytesPerSample;
        // {R} stands in for the image's start record, which depends on the label's own length and
        // so is filled in once that length is known.
        std::string label = "CCSD3ZF0000100000001NJPL3IF0PDS200000001 = SFDU_LABEL\r\n"
                            "RECORD_TYPE = FIXED_LENGTH\r\n"
                            "RECORD_BYTES = " +
                            std::to_string(recordBytes) +
                            "\r\n"
                            "^IMAGE = {R}\r\n"
                            "OBJECT = IMAGE\r\n"
                            "LINES = " +
                            std::to_string(height) +
                            "\r\n"
                            "LINE_SAMPLES = " +
                            std::to_string(width) +
                            "\r\n"
                            "SAMPLE_TYPE = MSB_INTEGER\r\n"
                            "SAMPLE_BITS = " +
                            std::to_string(sampleBits) +
                            "\r\n"
                            "END_OBJECT = IMAGE\r\n"
                            "END\r\n";
        const size_t rb = static_cast<size_t>(recordBytes);
        // Rounds up to whole records. A 2048-wide 16-bit image has 4096-byte records, so its label
        // takes one record and the lines start at record 2, as records count from 1.
        const size_t labelRecords = (label.size() + rb - 1) / rb;
        const std::string record = std::to_string(labelRecords + 1);
        // The number is right-aligned in exactly the three characters of {R}, for example "  2",
        // so the label keeps the length from which labelRecords was computed. This holds for
        // numbers of up to three digits.
        label.replace(label.find("{R}"), 3, std::string(3 - record.size(), ' ') + record);
        label.resize(labelRecords * rb, ' ');

        std::vector<uint8_t> line(rb);
        uint32_t noise = 1;
        FILE* fp = fdopen(fd, "wb");
        std::fwrite(label.data(), 1, label.size(), fp);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // A smooth ramp with noise, so every part of the sample range is used.
                noise = noise * 1103515245u + 12345u;
                // At 2048 x 2048 the ramp ends at 4094 * 65535 / 4096 = 65503. The noise adds 0 to
                // 1023, so values near the last corner can pass 65535 and wrap round to small ones
                // through the mask.
                const uint32_t v =
                    (static_cast<uint32_t>(x + y) * 65535u / static_cast<uint32_t>(width + height) +
                     (noise >> 22)) &
                    0xFFFFu;
                if (bytesPerSample == 2) {
                    line[2 * static_cast<size_t>(x)] = static_cast<uint8_t>(v >> 8);
                    line[2 * static_cast<size_t>(x) + 1] = static_cast<uint8_t>(v);
                } else {
                    line[static_cast<size_t>(x)] = static_cast<uint8_t>(v >> 8);
                }
            }
            std::fwrite(line.data(), 1, line.size(), fp);
        }
        // Also closes fd, which fdopen handed over to the stream.
        std::fclose(fp);
    }
    ~BenchImageFile() { std::remove(m_path.c_str()); }
    BenchImageFile(const BenchImageFile&) = delete;
    BenchImageFile& operator=(const BenchImageFile&) = delete;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// The application's grey palettes, so an opened image has a palette to map through.
class BenchApp : public IApplication {
public:
    // Registers this object as the application for the whole process, so it must outlive the
    // documents opened with it. The destructor sets the pointer to null, not to an earlier
    // application, so two of these should not overlap.
    BenchApp() { AfxServices().pApp = this; }
    ~BenchApp() override { AfxServices().pApp = nullptr; }
    const CPalette* GetGreyPalette(int nColors) override { return m_store.GetGreyPalette(nColors); }
    const CPalette* LoadPaletteFile(int) override { return nullptr; }

private:
    CPaletteStore m_store;
};

// Opening a PDS4 product against opening the same array described by a PDS3 label: both through the
// modern path's reader hook, the layout and the reading of every value. The two labels share one data
// file (4096 x 4096 16-bit LSB and 2048 x 2048 32-bit real MSB), written at start-up, removed at the end.
#include "formats/Formats.h"
#include "raster/Raster.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One array and its description in both label dialects. The two type names must mean the same byte
// layout, or the readers would be timed on different work.
struct Product {
    const char* name;
    int lines, samples;
    const char* pds4Type;
    const char* pds3Type;
    int bits;
};

// The names become file stems and are repeated as literals in BM_Layout and the BM_Open
// registrations, so a rename has to reach those too. The data files take 33554432 and 16777216
// bytes.
const Product kProducts[] = {
    {"int16", 4096, 4096, "SignedLSB2", "LSB_INTEGER", 16},
    {"float32", 2048, 2048, "IEEE754MSBSingle", "IEEE_REAL", 32},
};

class BenchDir {
public:
    BenchDir() {
        char tmpl[] = "/tmp/keldan-bench-pds4-XXXXXX";
        if (!mkdtemp(tmpl))
            std::abort();
        m_dir = tmpl;
        for (const Product& p : kProducts)
            Write(p);
    }
    ~BenchDir() {
        // The error_code overload reports a failed removal without throwing, which matters in a
        // destructor.
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    std::string Path(const std::string& name) const { return (m_dir / name).string(); }

private:
    // Writes one data file and two labels that name it. Offset 0 in the XML and record 1 in the
    // PDS3 label both mean its first byte, so both readers fetch identical values.
    void Write(const Product& p) {
        const std::string data = std::string(p.name) + ".img";
        {
            std::vector<uint8_t> bytes(size_t(p.lines) * size_t(p.samples) * size_t(p.bits / 8));
            uint32_t noise = 1;
            for (size_t i = 0; i < bytes.size(); ++i) {
                noise = noise * 1103515245u + 12345u;
                // The high byte is taken because the low bits of this kind of generator repeat
                // after very short periods.
                bytes[i] = uint8_t(noise >> 24);
            }
            // The mask clears the sign as well. FF FF FF FF becomes 3F FF FF FF, just under 2, so
            // the values lie from 0 up to 2 and neither infinities nor NaNs occur.
            if (p.bits == 32) // finite reals: clear the top exponent bit of every MSB float
                for (size_t i = 0; i < bytes.size(); i += 4)
                    bytes[i] &= 0x3F;
            // The temporary stream is flushed and closed at the end of the statement, before a
            // reader can open the file.
            std::ofstream(m_dir / data, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
        const std::string lines = std::to_string(p.lines), samples = std::to_string(p.samples);
        // With the last index fastest, Line as axis 1 and Sample as axis 2 give rows of adjacent
        // samples, the order the PDS3 label implies.
        std::ofstream(m_dir / (std::string(p.name) + ".xml"))
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<Product_Observational xmlns=\"http://pds.nasa.gov/pds4/pds/v1\">\n"
               "<Identification_Area><logical_identifier>urn:nasa:pds:bench:data:"
            << p.name
            << "</logical_identifier><title>bench</title></Identification_Area>\n"
               "<File_Area_Observational><File><file_name>"
            << data
            << "</file_name></File>\n<Array_2D_Image><local_identifier>image</local_identifier>"
               "<offset unit=\"byte\">0</offset><axes>2</axes><axis_index_order>Last Index Fastest"
               "</axis_index_order><Element_Array><data_type>"
            << p.pds4Type << "</data_type></Element_Array><Axis_Array><axis_name>Line</axis_name><elements>"
            << lines
            << "</elements><sequence_number>1</sequence_number></Axis_Array><Axis_Array><axis_name>Sample"
               "</axis_name><elements>"
            << samples
            << "</elements><sequence_number>2</sequence_number></Axis_Array><Special_Constants>"
               "<missing_constant>0</missing_constant></Special_Constants></Array_2D_Image>\n"
               "</File_Area_Observational></Product_Observational>\n";
        // A record is one line: 4096 * 16 / 8 and 2048 * 32 / 8 both give 8192 bytes, so
        // FILE_RECORDS equals the line count. The missing constant repeats the XML's, keeping the
        // two descriptions equal.
        std::ofstream(m_dir / (std::string(p.name) + ".lbl"))
            << "PDS_VERSION_ID = PDS3\r\nRECORD_TYPE = FIXED_LENGTH\r\nRECORD_BYTES = "
            << p.samples * p.bits / 8 << "\r\nFILE_RECORDS = " << lines << "\r\n^IMAGE = (\"" << data
            << "\", 1)\r\nOBJECT = IMAGE\r\n  LINES = " << lines << "\r\n  LINE_SAMPLES = " << samples
            << "\r\n  SAMPLE_TYPE = " << p.pds3Type << "\r\n  SAMPLE_BITS = " << p.bits
            << "\r\n  MISSING_CONSTANT = 0\r\nEND_OBJECT = IMAGE\r\nEND\r\n";
    }

    fs::path m_dir;
};

// Creates the directory on the first call. Both benchmarks call it before their loops, so writing
// the files is not timed.
const BenchDir& Dir() {
    static const BenchDir dir;
    return dir;
}

// Probing, reader lookup, layout and values are all repeated in each iteration, unlike BM_Layout,
// which stops before the values.
void BM_Open(benchmark::State& state, const char* product, const char* ext) {
    const std::string path = Dir().Path(std::string(product) + ext);
    for (auto _ : state) {
        const std::string head = ReadProbeBytes(path);
        const CRasterFormat* format = FindRasterFormat(path, head);
        // Guards the comparison: a label picked up by another reader ends the benchmark with an
        // error instead of giving a misleading time. An extension other than ".xml" is expected to
        // be "pds3".
        if (!format || std::string(format->GetName()) != (std::string(ext) == ".xml" ? "pds4" : "pds3")) {
            state.SkipWithError("the label is not read by its own reader");
            return;
        }
        const CRaster raster = ReadRaster(format->ReadLayout(path, head));
        benchmark::DoNotOptimize(raster.Data());
    }
}

// The label part alone: finding the reader and reading the layout, no values.
void BM_Layout(benchmark::State& state, const char* ext) {
    // One product is enough here, since the two products' labels differ only in names, types and
    // numbers.
    const std::string path = Dir().Path(std::string("float32") + ext);
    for (auto _ : state) {
        const std::string head = ReadProbeBytes(path);
        const CRasterFormat* format = FindRasterFormat(path, head);
        if (!format || std::string(format->GetName()) != (std::string(ext) == ".xml" ? "pds4" : "pds3")) {
            state.SkipWithError("the label is not read by its own reader");
            return;
        }
        // Using one field of the result keeps the layout call from being optimised away.
        benchmark::DoNotOptimize(format->ReadLayout(path, head).m_nLines);
    }
}

// The second argument becomes part of the reported name, as in BM_Layout/pds4; those after it are
// passed to the function.
BENCHMARK_CAPTURE(BM_Layout, pds4, ".xml")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Layout, pds3, ".lbl")->Unit(benchmark::kMicrosecond);
// Each PDS4 run is followed by the PDS3 run on the same data file, so neighbouring results can be
// compared directly.
BENCHMARK_CAPTURE(BM_Open, int16_pds4, "int16", ".xml")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Open, int16_pds3, "int16", ".lbl")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Open, float32_pds4, "float32", ".xml")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Open, float32_pds3, "float32", ".lbl")->Unit(benchmark::kMillisecond);

} // namespace

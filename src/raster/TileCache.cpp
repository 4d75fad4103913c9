/*
 * Serves rectangles of a raster band from square tiles held in a least-recently-used cache,
 * reading the wrapped source when a tile is absent. A cached read turns an on-grid request into
 * tile coordinates, fetches each tile through lookup, source read and insert, and copies the
 * overlaps out. One mutex guards the list, the map, the byte total and the counters, but it is not
 * held during a source read. The list owns the entries and the map points into it, so both must
 * change together.
 */
#include "raster/TileCache.h"

#include "platform/Profile.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace {

// The whole text must be a number: "512MB" stops short of the end, and an overflowing value sets
// r.ec, so both give no value, as do "0" and "-5".
std::optional<int64_t> PositiveNumber(const char* text) {
    if (!text || !*text)
        return std::nullopt;
    int64_t n = 0;
    const char* end = text + std::strlen(text);
    const auto r = std::from_chars(text, end, n);
    if (r.ec != std::errc() || r.ptr != end || n < 1)
        return std::nullopt;
    return n;
}

} // namespace

uint64_t ConfiguredCacheBytes() {
    constexpr int64_t kDefaultMB = 512, kMaxMB = int64_t(1) << 30;
    std::optional<int64_t> mb = PositiveNumber(std::getenv("KELDAN_CACHE_MB"));
    if (!mb) {
        const int fromProfile = AfxGetProfileInt("Options", "CacheMB", 0);
        if (fromProfile > 0)
            mb = fromProfile;
    }
    // The upper limit of 2^30 MB keeps the shift within 64 bits: it gives 2^50 bytes, and the
    // default 512 gives 536870912.
    return uint64_t(std::min(mb.value_or(kDefaultMB), kMaxMB)) << 20;
}

int64_t ConfiguredTileSize() {
    const std::optional<int64_t> n = PositiveNumber(std::getenv("KELDAN_TILE_SIZE"));
    // A usable number is clamped, so "8" gives 16, while unusable text counts as unset and gives
    // 512.
    return std::clamp<int64_t>(n.value_or(512), 16, 8192);
}

// Folds the fields in one after another, so their order matters to the result. Equality of keys
// still decides a match; a collision costs only time.
size_t TileKeyHash::operator()(const TileKey& k) const {
    uint64_t h = 1469598103934665603ull;
    for (uint64_t v : {k.m_nSource, uint64_t(k.m_nBand), uint64_t(k.m_nStep), uint64_t(k.m_nTileLine),
                       uint64_t(k.m_nTileSample)}) {
        h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    }
    return size_t(h);
}

CTileCache::CTileCache(uint64_t nMaxBytes) : m_nMaxBytes(nMaxBytes) {}

CTileCache& CTileCache::Shared() {
    static CTileCache cache(ConfiguredCacheBytes());
    return cache;
}

// Even a hit changes the cache, hence the full lock. The returned pointer shares ownership of the
// tile.
std::shared_ptr<const RasterTile> CTileCache::Find(const TileKey& key) {
    std::lock_guard lock(m_mutex);
    const auto it = m_map.find(key);
    if (it == m_map.end()) {
        ++m_nMisses;
        return nullptr;
    }
    ++m_nHits;
    // splice relinks the node without moving the entry, so the iterator stored in m_map stays
    // valid.
    m_lru.splice(m_lru.begin(), m_lru, it->second);
    return it->second->tile;
}

void CTileCache::Insert(const TileKey& key, std::shared_ptr<const RasterTile> tile) {
    std::lock_guard lock(m_mutex);
    // Two threads can miss the same key and both read the tile; the later one replaces the earlier
    // here, and its bytes are taken off first so that they are not counted twice.
    if (const auto it = m_map.find(key); it != m_map.end()) {
        m_nBytes -= it->second->tile->m_vecValues.size();
        m_lru.erase(it->second);
        m_map.erase(it);
    }
    // The size is added before std::move empties the pointer.
    m_nBytes += tile->m_vecValues.size();
    m_lru.push_front({key, std::move(tile)});
    m_map[key] = m_lru.begin();
    // A tile larger than the whole bound is dropped at once, itself included; the caller's own
    // pointer keeps it usable.
    TrimLocked();
}

// The caller holds m_mutex, which is not recursive, so this must not lock it again.
void CTileCache::TrimLocked() {
    while (m_nBytes > m_nMaxBytes && !m_lru.empty()) {
        m_nBytes -= m_lru.back().tile->m_vecValues.size();
        // The map entry goes first, because its key is read from the list node that pop_back
        // destroys.
        m_map.erase(m_lru.back().key);
        m_lru.pop_back();
    }
}

// Walks the entries of all sources, so the cost grows with the whole cache, not with this source's
// share.
void CTileCache::DropSource(uint64_t nSource) {
    std::lock_guard lock(m_mutex);
    for (auto it = m_lru.begin(); it != m_lru.end();) {
        if (it->key.m_nSource != nSource) {
            ++it;
            continue;
        }
        m_nBytes -= it->tile->m_vecValues.size();
        m_map.erase(it->key);
        it = m_lru.erase(it);
    }
}

// The hit and miss counts carry on; only the tiles and their byte total are reset.
void CTileCache::Clear() {
    std::lock_guard lock(m_mutex);
    m_lru.clear();
    m_map.clear();
    m_nBytes = 0;
}

void CTileCache::SetMaxBytes(uint64_t nMaxBytes) {
    std::lock_guard lock(m_mutex);
    m_nMaxBytes = nMaxBytes;
    TrimLocked();
}

uint64_t CTileCache::GetMaxBytes() const {
    std::lock_guard lock(m_mutex);
    return m_nMaxBytes;
}
uint64_t CTileCache::GetBytes() const {
    std::lock_guard lock(m_mutex);
    return m_nBytes;
}
size_t CTileCache::GetTileCount() const {
    std::lock_guard lock(m_mutex);
    return m_map.size();
}
uint64_t CTileCache::GetHits() const {
    std::lock_guard lock(m_mutex);
    return m_nHits;
}
// Counts failed lookups in Find; a request that bypasses the tiles adds nothing.
uint64_t CTileCache::GetMisses() const {
    std::lock_guard lock(m_mutex);
    return m_nMisses;
}

CCachedRasterSource::CCachedRasterSource(std::shared_ptr<const IRasterSource> source, CTileCache& cache,
                                         int64_t tileSize)
    : m_pSource(std::move(source)), m_cache(cache), m_nTileSize(std::max<int64_t>(1, tileSize)) {}

// The cache is held by reference and must outlive this object.
CCachedRasterSource::~CCachedRasterSource() {
    m_cache.DropSource(GetId());
}

std::shared_ptr<const RasterTile> CCachedRasterSource::Tile(int64_t band, int64_t step, int64_t ty,
                                                            int64_t tx) const {
    // The key carries this wrapper's own number, not the wrapped source's, so two wrappers with
    // different tile sizes over one source cannot mix their tiles.
    const TileKey key{GetId(), band, step, ty, tx};
    if (auto tile = m_cache.Find(key))
        return tile;
    // The level's grid: output (i, j) of the whole image at this step; a tile is T x T of it.
    const int64_t rows = ReducedCount(GetLines(), step), cols = ReducedCount(GetSamples(), step);
    const int64_t i0 = ty * m_nTileSize, j0 = tx * m_nTileSize;
    auto tile = std::make_shared<RasterTile>();
    tile->m_nLines = std::min(m_nTileSize, rows - i0);
    tile->m_nSamples = std::min(m_nTileSize, cols - j0);
    tile->m_vecValues.resize(
        size_t(uint64_t(tile->m_nLines) * uint64_t(tile->m_nSamples) * uint64_t(SampleBytes(GetType()))));
    // The stored rectangle whose reduced grid is exactly these outputs; the last tile of a row or
    // column reaches the image's edge, so that its last output is clamped as for the whole image.
    const int64_t l0 = i0 * step, s0 = j0 * step;
    const int64_t lEnd = i0 + tile->m_nLines == rows ? GetLines() : (i0 + tile->m_nLines) * step;
    const int64_t sEnd = j0 + tile->m_nSamples == cols ? GetSamples() : (j0 + tile->m_nSamples) * step;
    const RasterRect rect{l0, s0, lEnd - l0, sEnd - s0};
    // When this throws, the tile has not been inserted, so a later request tries the read again.
    m_pSource->ReadRegion(band, rect, step, tile->m_vecValues.data());
    m_cache.Insert(key, tile);
    return tile;
}

void CCachedRasterSource::ReadRegion(int64_t band, const RasterRect& rect, int64_t step, uint8_t* out) const {
    // Testing step first keeps the remainders from dividing by zero. Comparing against the image
    // size minus the rectangle's size avoids a sum that could overflow.
    const bool onGrid = step >= 1 && rect.m_nLine % step == 0 && rect.m_nSample % step == 0 &&
                        rect.m_nLine >= 0 && rect.m_nSample >= 0 && rect.m_nLines >= 1 &&
                        rect.m_nSamples >= 1 && rect.m_nLine <= GetLines() - rect.m_nLines &&
                        rect.m_nSample <= GetSamples() - rect.m_nSamples;
    const int64_t rows = ReducedCount(rect.m_nLines, step), cols = ReducedCount(rect.m_nSamples, step);
    // On the grid, output (i, j) of the rectangle is output (i0 + i, j0 + j) of the level, unless the
    // rectangle's own clamping (a size below one step) or its edge picks another sample.
    const int64_t i0 = onGrid ? rect.m_nLine / step : 0, j0 = onGrid ? rect.m_nSample / step : 0;
    const bool same = onGrid &&
                      ReducedIndex(rect.m_nLine, rect.m_nLines, rows - 1, step) ==
                          ReducedIndex(0, GetLines(), i0 + rows - 1, step) &&
                      ReducedIndex(rect.m_nSample, rect.m_nSamples, cols - 1, step) ==
                          ReducedIndex(0, GetSamples(), j0 + cols - 1, step) &&
                      i0 + rows <= ReducedCount(GetLines(), step) &&
                      j0 + cols <= ReducedCount(GetSamples(), step);
    if (!same) {
        m_pSource->ReadRegion(band, rect, step, out);
        return;
    }
    const uint64_t w = uint64_t(SampleBytes(GetType()));
    const int64_t T = m_nTileSize;
    for (int64_t ty = i0 / T; ty <= (i0 + rows - 1) / T; ++ty) {
        for (int64_t tx = j0 / T; tx <= (j0 + cols - 1) / T; ++tx) {
            const std::shared_ptr<const RasterTile> tile = Tile(band, step, ty, tx);
            const int64_t ti0 = ty * T, tj0 = tx * T;
            // Rows 500 to 519 with tiles of 512 take 500 to 511 from tile row 0 and 512 to 519
            // from tile row 1.
            const int64_t a = std::max(i0, ti0), b = std::min(i0 + rows, ti0 + tile->m_nLines);
            const int64_t c = std::max(j0, tj0), d = std::min(j0 + cols, tj0 + tile->m_nSamples);
            // Copied row by row because the strides differ: cols in the output, the tile's own
            // width, smaller at the right edge, in the tile.
            for (int64_t i = a; i < b; ++i)
                std::memcpy(out + (uint64_t(i - i0) * uint64_t(cols) + uint64_t(c - j0)) * w,
                            tile->m_vecValues.data() +
                                (uint64_t(i - ti0) * uint64_t(tile->m_nSamples) + uint64_t(c - tj0)) * w,
                            size_t(uint64_t(d - c) * w));
        }
    }
}

// The tile and level cache between the raster sources and whatever draws or exports: tiles of one band
// at one step (1 = full resolution, F = the reduced level of every F-th sample), kept least recently
// used and bounded by the bytes of the tiles it holds. A tile handed out stays valid while it is held,
// even when the cache drops it meanwhile, so a reader never waits on an eviction.
#pragma once

#include "raster/RasterSource.h"

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

// The cache size in bytes: $KELDAN_CACHE_MB when set (the CLI), else [Options] CacheMB of the profile,
// else 512 MB; at least 1 MB.
uint64_t ConfiguredCacheBytes();
// Tile side in samples: $KELDAN_TILE_SIZE when set (the tests use small tiles), else 512; 16 at least.
int64_t ConfiguredTileSize();

struct TileKey {
    uint64_t m_nSource = 0;
    int64_t m_nBand = 0;
    int64_t m_nStep = 1;
    int64_t m_nTileLine = 0; // tile row and column in the grid of the level
    int64_t m_nTileSample = 0;
    bool operator==(const TileKey&) const = default;
};

struct TileKeyHash {
    size_t operator()(const TileKey& k) const;
};

// Values of one tile as ReadRegion writes them.
struct RasterTile {
    int64_t m_nLines = 0, m_nSamples = 0;
    std::vector<uint8_t> m_vecValues;
};

class CTileCache {
public:
    explicit CTileCache(uint64_t nMaxBytes);
    std::shared_ptr<const RasterTile> Find(const TileKey& key);
    // Keeps the tile as the most recent one, then drops the least recent ones above the bound.
    void Insert(const TileKey& key, std::shared_ptr<const RasterTile> tile);
    // Forgets every tile of a source (when a document closes or its file changed).
    void DropSource(uint64_t nSource);
    void Clear();
    void SetMaxBytes(uint64_t nMaxBytes);

    uint64_t GetMaxBytes() const;
    uint64_t GetBytes() const; // bytes of the values of the tiles held
    size_t GetTileCount() const;
    uint64_t GetHits() const;
    uint64_t GetMisses() const;

    // The one cache of the process, sized by ConfiguredCacheBytes() at its first use.
    static CTileCache& Shared();

private:
    void TrimLocked();
    struct Entry {
        TileKey key;
        std::shared_ptr<const RasterTile> tile;
    };
    mutable std::mutex m_mutex;
    std::list<Entry> m_lru; // most recent first
    std::unordered_map<TileKey, std::list<Entry>::iterator, TileKeyHash> m_map;
    uint64_t m_nMaxBytes;
    uint64_t m_nBytes = 0;
    uint64_t m_nHits = 0, m_nMisses = 0;
};

// A source seen through a tile cache. Requests whose corner lies on the level's grid (every request at
// step 1; at step F a corner at multiples of F) go through tiles of tileSize x tileSize output values;
// others read the source directly.
class CCachedRasterSource : public IRasterSource {
public:
    CCachedRasterSource(std::shared_ptr<const IRasterSource> source, CTileCache& cache,
                        int64_t tileSize = ConfiguredTileSize());
    ~CCachedRasterSource() override;
    const RasterLayout& GetLayout() const override { return m_pSource->GetLayout(); }
    int64_t LinesPresent(int64_t band) const override { return m_pSource->LinesPresent(band); }
    void ReadRegion(int64_t band, const RasterRect& rect, int64_t step, uint8_t* out) const override;
    const IRasterSource& GetSource() const { return *m_pSource; }
    int64_t GetTileSize() const { return m_nTileSize; }
    // The tile (tile row ty, column tx) of the band's level at step, read when the cache lacks it.
    std::shared_ptr<const RasterTile> Tile(int64_t band, int64_t step, int64_t ty, int64_t tx) const;

private:
    std::shared_ptr<const IRasterSource> m_pSource;
    CTileCache& m_cache;
    int64_t m_nTileSize;
};

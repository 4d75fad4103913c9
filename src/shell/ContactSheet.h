// Contact sheets: every image of a walk as a thumbnail (scaled to fit a square, with the automatic
// stretch), row by row in the walk order, each with its file name under it. The command line writes
// the sheet as one PNG; the viewer shows the same thumbnails in a window.
#pragma once

#include "platform/Dib.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct CThumbnail {
    int width = 0, height = 0;          // 0 x 0 when the file did not open
    std::vector<uint8_t> rgb;           // rows top first, width * 3 bytes each
    std::vector<std::string> messages;  // what the open said
    std::vector<std::string> filesRead; // every file the open read (CKeldanDoc::GetFilesRead)
    bool Ok() const { return width > 0; }
};

// The display buffer as shown (through its colour table), scaled to fit a px square keeping its aspect:
// each thumbnail pixel the mean of the buffer pixels it covers (the nearest one when enlarging).
CThumbnail ScaleToThumbnail(const BITMAPINFOHEADER* lpbi, int px);

// Opens path as the viewer does with auto-bright on (the automatic stretch) and makes its thumbnail.
// Each call installs silent services of its own on the calling thread, so calls run on several threads
// at once; the caller's services are put back afterwards.
CThumbnail MakeThumbnail(const std::string& path, int px);

// The thumbnails of paths made by nThreads threads, handed to done(index, thumbnail) as each is made
// (from the worker threads, in no particular order); stops early when cancel becomes TRUE.
void MakeThumbnails(const std::vector<std::string>& paths, int px, unsigned nThreads,
                    const std::function<void(size_t, CThumbnail&&)>& done,
                    const std::atomic<bool>* cancel = nullptr);

// The sheet's geometry: columns cells per row, each a px square with its name below.
class CSheetLayout {
public:
    CSheetLayout(int columns, int px, size_t count);
    int Width() const { return m_nColumns * m_nCellWidth; }
    int Height() const { return static_cast<int>(Rows()) * m_nCellHeight; }
    size_t Rows() const { return (m_nCount + m_nColumns - 1) / m_nColumns; }
    int Columns() const { return m_nColumns; }
    int CellHeight() const { return m_nCellHeight; }
    // One row of cells, CellHeight() pixel rows of Width() RGB pixels: the thumbnails centred in their
    // squares (a crossed square for one that did not open) and the names under them.
    std::vector<uint8_t> DrawRow(const std::vector<const CThumbnail*>& cells,
                                 const std::vector<std::string>& names) const;

private:
    int m_nColumns, m_nPx, m_nScale, m_nCellWidth, m_nCellHeight;
    size_t m_nCount;
};

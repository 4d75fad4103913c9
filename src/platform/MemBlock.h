// Owned, zero-filled memory blocks whose data pointer stays put for the block's life.
#pragma once

#include "platform/Exceptions.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

class CMemBlock {
public:
    CMemBlock() = default;
    // Raises CMemoryException when the block cannot be had.
    explicit CMemBlock(size_t size) { Allocate(size); }

    void Allocate(size_t size) {
        // calloc keeps untouched pages lazy, so a large zero-filled block costs nothing until written.
        void* p = std::calloc(size ? size : 1, 1);
        if (!p)
            AfxThrowMemoryException();
        AdviseLarge(p, size);
        m_data.reset(static_cast<uint8_t*>(p));
        m_size = size;
    }
    void Free() {
        m_data.reset();
        m_size = 0;
    }
    explicit operator bool() const { return m_data != nullptr; }
    uint8_t* Data() { return m_data.get(); }
    const uint8_t* Data() const { return m_data.get(); }
    size_t Size() const { return m_size; }

private:
    // A block of many megabytes is asked for in large pages: filling it then faults once per 2 MB,
    // not once per 4 KB.
    static void AdviseLarge(void* p, size_t size);
    struct Deleter {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<uint8_t, Deleter> m_data;
    size_t m_size = 0;
};

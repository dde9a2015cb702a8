// Free-list pools of the five small language types. Each keeps at most ten freed blocks for
// reuse; all five share one spin lock. Closing a pool at module stop frees what it holds and
// leaves its count at -1, after which blocks given back go straight to the heap.
#pragma once

#include <cstddef>
#include <cstdint>

struct CZEPObjectPool {
    int32_t nCapacity;
    int32_t nCount;
    void* pFreeHead;  // a free block's first word links to the next
    CZEPObjectPool* pNext;

    // A block of `size` bytes: a reused one when the pool holds any, else from the heap.
    void* pAlloc(size_t size);
    // Gives a block back: kept when the pool is open and not full, freed otherwise.
    void Free(void* block);
    // Frees every kept block and marks the pool closed.
    void Close();
};

// The pools of the pooled types, in the order they are chained at load.
enum class EPooledType { kCoin, kCouleur, kDegrade, kFond, kTrait };
CZEPObjectPool& TypePool(EPooledType type);

extern CZEPObjectPool* gpTypePoolList;

// Load time: chains the five pools, each in front of the previous one, as open and empty.
void ChainTypePools();
// Module stop: closes every pool on the chain.
void CloseTypePools();

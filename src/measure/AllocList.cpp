/*
 * Hands out zeroed blocks and chains an entry for each, newest first, so that one call can free
 * them together. A failed request sets a flag that is not cleared again; a caller can therefore
 * make several requests and ask AllocListOk once. The blocks belong to the list and must not be
 * freed singly.
 */
#include "measure/AllocList.h"

#include <cstdlib>
#include <new>

namespace {
constexpr int kLiveCheck = 410;
}

struct AllocEntry {
    void* block;
    int kind;
    std::size_t count;
    std::size_t elementSize;
    AllocEntry* next;
};

AllocList* AllocListCreate()
{
    auto* list = new (std::nothrow) AllocList;
    if (list)
        list->check = kLiveCheck;
    return list;
}

void* AllocListAdd(AllocList* list, int kind, std::size_t count, std::size_t elementSize)
{
    if (!list || list->check != kLiveCheck)
        return nullptr;
    // Vectors ignore elementSize. Another kind called with the default size of 0 marks the list as
    // failed.
    std::size_t size = kind == AllocVector ? sizeof(double) : elementSize;
    if (size == 0) {
        list->failed = true;
        return nullptr;
    }
    // The entry is linked only once both allocations have succeeded, so a failure leaves the chain
    // as it was.
    auto* entry = new (std::nothrow) AllocEntry;
    // calloc checks count*size for overflow; a zero count still gets a block.
    void* block = entry ? std::calloc(count ? count : 1, size) : nullptr;
    if (!block) {
        delete entry;
        list->failed = true;
        return nullptr;
    }
    *entry = {block, kind, count, size, list->first};
    list->first = entry;
    return block;
}

bool AllocListOk(const AllocList* list)
{
    return list && list->check == kLiveCheck && !list->failed;
}

void AllocListFree(AllocList* list)
{
    if (!list || list->check != kLiveCheck)
        return;
    for (AllocEntry* e = list->first; e;) {
        // Read before the entry that holds it is deleted.
        AllocEntry* next = e->next;
        std::free(e->block);
        delete e;
        e = next;
    }
    list->check = 0;
    delete list;
}

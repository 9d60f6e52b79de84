// A list of zero-filled blocks that are freed together: the thin-plate solver
// takes all its working memory from one list and frees it on every path.
#pragma once
#include <cstddef>

struct AllocEntry;

struct AllocList {
    int check = 0;       // 410 while the list is alive
    bool failed = false; // an allocation of the list has failed
    AllocEntry* first = nullptr;
};

enum AllocKind { AllocVector = 0, AllocElements = 1 };

AllocList* AllocListCreate();
// Kind 0: count doubles; kind 1: count elements of elementSize bytes. Null when
// the list is not a live list or memory runs out (the list then reports failure).
void* AllocListAdd(AllocList* list, int kind, std::size_t count, std::size_t elementSize = 0);
bool AllocListOk(const AllocList* list);
// Frees every block and the list itself; does nothing for a list that is not live.
void AllocListFree(AllocList* list);

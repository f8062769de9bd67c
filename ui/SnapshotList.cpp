/*
 * Backs the singleton, whose destructor resets the shared instance pointer.
 */
#include "ui/SnapshotList.h"

JUCE_IMPLEMENT_SINGLETON(SnapshotList)

SnapshotList::SnapshotList() = default;

SnapshotList::~SnapshotList()
{
    clearSingletonInstance();
}

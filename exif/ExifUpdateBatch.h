#pragma once
// Runs an owner's update batch for the life of a scope, so that several tag changes
// report one change, also when one of them raises.

#include "Exif.h"

namespace Vexa::Exif {

class TExifUpdateBatch {
public:
    explicit TExifUpdateBatch(IExifSectionOwner& owner) : FOwner(&owner) { FOwner->BeginUpdate(); }
    // A section without owner runs no batch.
    explicit TExifUpdateBatch(IExifSectionOwner* owner) : FOwner(owner) {
        if (FOwner) FOwner->BeginUpdate();
    }
    ~TExifUpdateBatch() {
        if (FOwner) FOwner->EndUpdate();
    }
    TExifUpdateBatch(const TExifUpdateBatch&) = delete;
    TExifUpdateBatch& operator=(const TExifUpdateBatch&) = delete;

private:
    IExifSectionOwner* FOwner;
};

// The batch of a load: reading what a file holds is never a change, also when the load
// stops halfway, so it ends with nothing pending and the data unmodified.
class TExifLoadBatch {
public:
    explicit TExifLoadBatch(TCustomExifData& data) : FData(data) { FData.BeginUpdate(); }
    ~TExifLoadBatch() {
        FData.FChangePending = false;
        FData.EndUpdate();
        FData.FModified = false;
    }
    TExifLoadBatch(const TExifLoadBatch&) = delete;
    TExifLoadBatch& operator=(const TExifLoadBatch&) = delete;

private:
    TCustomExifData& FData;
};

} // namespace Vexa::Exif

#pragma once
// Runs an owner's update batch for the life of a scope, so that several tag changes
// report one change, also when one of them raises.

#include "Exif.h"

namespace Vexa::Exif {

class TExifUpdateBatch {
public:
    explicit TExifUpdateBatch(IExifSectionOwner& owner) : FOwner(owner) { FOwner.BeginUpdate(); }
    ~TExifUpdateBatch() { FOwner.EndUpdate(); }
    TExifUpdateBatch(const TExifUpdateBatch&) = delete;
    TExifUpdateBatch& operator=(const TExifUpdateBatch&) = delete;

private:
    IExifSectionOwner& FOwner;
};

} // namespace Vexa::Exif

#pragma once
// Walks every chunk or box of an input with the cursors and traps on a range that leaves
// what holds it: the cursors' promise, checked on whatever the fuzzer makes.

#include "containers/Cursors.h"

#include <cstdint>

namespace QuilletFuzz {

using Vexa::Exif::TChunk;
using Vexa::Exif::TFileRange;

inline void CheckInside(const TChunk& chunk, const TFileRange& parent) {
    if (chunk.Whole.Offset < parent.Offset || chunk.Whole.End() > parent.End() ||
        chunk.Header.Offset != chunk.Whole.Offset || chunk.Payload.Offset != chunk.Header.End() ||
        chunk.Payload.Length < 0 || chunk.Payload.End() > chunk.Whole.End())
        __builtin_trap();
}

// Every box at every level; a payload that is no list of boxes ends its own walk only.
inline void WalkBoxes(Vexa::Exif::TBoxCursor& level, const TFileRange& parent) {
    while (const auto box = level.Next()) {
        CheckInside(*box, parent);
        try {
            Vexa::Exif::TBoxCursor children = level.Children(*box);
            WalkBoxes(children, box->Payload);
        } catch (const Quillet::Exception&) {
        }
    }
}

inline void WalkAllBoxes(Vexa::Exif::TStream& file) {
    try {
        Vexa::Exif::TBoxCursor top = Vexa::Exif::TBoxCursor::OfFile(file);
        WalkBoxes(top, {0, file.Size()});
    } catch (const Quillet::Exception&) {
    }
}

inline void WalkPNGChunks(Vexa::Exif::TStream& file) {
    try {
        Vexa::Exif::TPNGChunkCursor chunks(file);
        while (const auto chunk = chunks.Next())
            CheckInside(*chunk, {0, file.Size()});
    } catch (const Quillet::Exception&) {
    }
}

inline void WalkRIFFChunks(Vexa::Exif::TStream& file) {
    try {
        Vexa::Exif::TRIFFChunkCursor chunks(file, "WEBP", "WebP");
        while (const auto chunk = chunks.Next())
            CheckInside(*chunk, chunks.Chunks());
    } catch (const Quillet::Exception&) {
    }
}

} // namespace QuilletFuzz

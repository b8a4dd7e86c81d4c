#pragma once
// The untouched copy every resize starts from: the 24-bit BMP "corveloriginal.tmp" in this
// process's work folder, which other windows read, and the same picture kept in memory, so that
// the commands that start from it decode no file. The memory stands for the file only while the
// file is the very one this process last wrote or read (the same file, size and modification
// time); a copy that anything else wrote is read from the file again.
#include <functional>
#include <memory>
#include <string>

#include "platform/Picture.h"

namespace untouchedcopy {

// Writes `pixels` (with 24 bits a pixel) as the copy at `path` and keeps a copy of them in
// memory. False when the write failed: the former file stays whole and is read from disk next.
bool Store(const std::string& path, const PixelView& pixels);
// Writes `picture` as the copy at `path` on a background thread; the memory stands for the copy at
// once. Whatever reads or replaces the file settles first (Settle). Should the write fail, the
// file still holds the former copy, the memory goes, the work queued by AfterWrite is dropped and
// `failed` runs on this thread when the write is settled.
void StoreLater(const std::string& path, std::shared_ptr<Picture> picture, std::function<void()> failed);
// Runs `task` once the background write is through and has succeeded (at once when none runs):
// the file work that needs the copy on disk.
void AfterWrite(std::function<void()> task);
// Waits for a background write and finishes it: the queued work, or the failure's handler.
void Settle();
// What tells whether the window is between commands: a write that ends while a command runs is
// finished once the command is through, so that a failure's handler never runs inside it.
void SetIdleCheck(std::function<bool()> idle);
// Waits for a background write and drops it as if it had failed, without the failure's handler:
// the file holds the former copy again.
void Abandon();
// Records that the file now at `path` holds `picture` (a step file that became the copy).
void Keep(const std::string& path, std::shared_ptr<Picture> picture);
// The copy; nullptr when there is none or it cannot be read.
std::shared_ptr<const Picture> Load(const std::string& path);
// The copy for a change in place: its memory is handed over (copied when someone else still
// holds it) and no longer stands for the file. An empty picture when there is none.
Picture Take(const std::string& path);
// Lets go of the memory; the file stays.
void Forget();

// A picture's pixels as a view.
inline PixelView View(const Picture& picture) {
    return PixelView{picture.width, picture.height, picture.bits.data()};
}

}  // namespace untouchedcopy

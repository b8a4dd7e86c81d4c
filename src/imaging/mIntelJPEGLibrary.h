#pragma once
// JPEG files and memory buffers to and from the 24-bit picture buffer cDIBSection, at a
// quality from 1 to 100 (libjpeg-turbo through the codec layer).
#include <cstdint>
#include <functional>
#include <string>

class cDIBSection;

namespace mIntelJPEGLibrary {

// Writes Dib as a JPEG file. A replaced file keeps its permission bits and its access and
// modification times. The file is replaced only after a complete write: on failure the
// former file is left as it was and the result is false. Shows no message.
bool SaveJpegFile(cDIBSection& Dib, const std::string& FileName, int Quality);
// Reads a JPEG file into Dib, created at the JPEG's size. On failure shows "Failed to read
// JPG" (or "Cannot read Image Data from file." when the pixels cannot be read) and returns
// false.
bool LoadJpegFile(cDIBSection& Dib, const std::string& FileName);
// The same from JPEG data in memory.
bool LoadJpegBuffer(cDIBSection& Dib, const uint8_t* DataAddress, int32_t DataLength);
// Writes JPEG data into the caller's buffer; BufferSize is the buffer's size on entry and the
// number of bytes written on success. False when the data does not fit or cannot be made.
bool SaveJpegBuffer(cDIBSection& Dib, uint8_t* BufferAddress, int32_t& BufferSize, int Quality);

// Shows the module's messages (with an exclamation icon); the program installs its message
// box here. Without a handler the messages go nowhere.
void SetMessageHandler(std::function<void(const std::string&)> Handler);

}  // namespace mIntelJPEGLibrary

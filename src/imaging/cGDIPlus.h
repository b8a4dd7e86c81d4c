#pragma once
// Knows the picture encoders by file extension and writes the picture of a picture box with
// the encoder its file name's extension names.
#include <map>
#include <string>
#include <vector>

#include "imaging/EncoderTable.h"
#include "imaging/Surface.h"
#include "platform/Events.h"
#include "platform/PictureFormats.h"

class cGDIPlus {
public:
    cGDIPlus();
    ~cGDIPlus() = default;
    cGDIPlus(const cGDIPlus&) = delete;
    cGDIPlus& operator=(const cGDIPlus&) = delete;

    // Writes the picture box's image (its surface) to FileName with the encoder of the name's
    // extension; Quality is used for extensions starting with "J". True when the file was
    // written; false at once (no event) for an unknown extension; a failed write raises Error.
    bool PictureBoxToFile(const Surface& PictureBox, const std::string& FileName, int& Quality);
    // The fixed text of a status number; "Unknown GDI+ Error" for any other, 0 included.
    static std::string GdiErrorString(int Status);

    // Index of the encoder registered for a pattern such as "*.JPG" (case does not matter);
    // -1 when there is none.
    int FindEncoderIndex(const std::string& Pattern) const;
    // The text after the last "." of a name; empty when there is none or a folder separator
    // follows it.
    static std::string GetFileExtension(const std::string& FileName);

    // Error(Description, Status).
    Event<std::string, int> Error;

private:
    void BuildEncoderTable();
    void AddEncoderExtensions(const std::string& Text, char Separator, int Index);

    std::vector<const pictureformats::PictureFormat*> encoders_;
    std::vector<Guid> clsids_;
    std::map<std::string, int> extensions_;  // keys upper-cased
    int encoderCount_ = 0;
};

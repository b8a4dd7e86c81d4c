#pragma once
// The batch run's overwrite question: a picture's output file exists, and whoever runs the
// engine decides what becomes of it. The engine hands over plain data (the question, the file
// names, both pictures) and takes a decision back, so it asks without any window of its own:
// the wizard answers with the overwrite dialog (batch/WarningClashQuestion.h), a test with a
// stand-in.
#include <optional>
#include <string>

#include "platform/Picture.h"

namespace batch {

// What the run does with a picture whose output file exists.
enum class ClashDecision { Skip, Overwrite, Rename, Sequential };

struct ClashAnswer {
    ClashDecision decision = ClashDecision::Skip;
    // Rename: the path the picture is written to instead.
    std::string renamedPath;
};

// One clash, as the question shows it.
struct Clash {
    // "The picture '<output name>' exists."
    std::string question;
    // The existing output file.
    std::string path;
    // The name the run gives the picture, and the picture's file name as listed.
    std::string outputName;
    std::string sourceName;
    // The picture in the existing file; empty when the file cannot be read as a picture.
    Picture existing;
    // The picture the run would write.
    PixelView proposed;
};

class ClashQuestion {
public:
    virtual ~ClashQuestion() = default;
    // The answer an earlier question gave for every later clash ("Yes To All", "No to All"),
    // sought first at each clash, before anything is read for the question; nothing when the
    // question has to be asked.
    virtual std::optional<ClashAnswer> StandingAnswer(const std::string& path) = 0;
    // Asks the question and returns once it is answered.
    virtual ClashAnswer Ask(Clash clash) = 0;
};

}  // namespace batch

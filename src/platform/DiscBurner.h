#pragma once
// The disc writer of a finished CD slide show: it collects the files of the disc and writes
// them, all in the disc's root, as an ISO 9660 image with Joliet and Rock Ridge names through
// `xorriso`, started with an argument list. The image lies beside the staging folder the files
// came from, so the staging folder can be removed once the image is written.
#include <string>
#include <vector>

class DiscBurner {
public:
    struct Result {
        bool ok = false;
        std::string imagePath;  // the image written, when ok
        std::string message;    // why not, when not ok
    };

    // Starts a new disc: forgets the files of an earlier one.
    void Prepare();
    // Puts the file (a full path) into the disc's root under its own name; a later file of the
    // same name takes the place of the earlier one.
    void AddFile(const std::string& path);
    const std::vector<std::string>& Files() const { return files_; }

    // Writes the image ImagePathFor(stagingFolder). Without `xorriso` on PATH the result says
    // "no disc writer is available"; a failed write leaves any former image as it was.
    Result Burn(const std::string& stagingFolder) const;

    // The staging folder without its trailing '/' and with ".iso" appended.
    static std::string ImagePathFor(const std::string& stagingFolder);
    // The arguments after the program name that write `files` into `image`.
    static std::vector<std::string> Arguments(const std::vector<std::string>& files,
                                              const std::string& image);
    // The full path of the first executable `program` on PATH, or empty.
    static std::string FindProgram(const std::string& program);

private:
    std::vector<std::string> files_;
};

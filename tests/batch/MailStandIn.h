#pragma once
// Stand-ins for the outside programs, first on PATH: an `xdg-email` that records its arguments,
// one a line, and a disc writer `xorriso` that writes part of its image, tells how far it is and
// then waits. Either may wait until the test lets it go (Answer), so a test can see what the
// window does meanwhile; the wait ends by itself after a minute so that nothing hangs.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace mailtest {

class StandIn {
public:
    // A stand-in `program` running `body` (bash), which may wait for the test's answer with:
    // read -t 60 answer < "$ANSWERS".
    StandIn(const std::string& program, const std::string& body) {
        ::mkfifo(bin.file("answers").c_str(), 0600);
        // Held open for reading and writing, so a stand-in never blocks on opening it and an
        // answer given before it reads is kept.
        answers_ = ::open(bin.file("answers").c_str(), O_RDWR | O_NONBLOCK);
        const std::string script = "#!/bin/bash\nANSWERS='" + bin.file("answers") + "'\n" + body;
        testsupport::writeFile(bin.file(program), script);
        ::chmod(bin.file(program).c_str(), 0755);
        const char* old = std::getenv("PATH");
        path = std::make_unique<testsupport::ScopedEnv>("PATH", bin.path().string() + ":" + (old ? old : ""));
    }
    ~StandIn() {
        // A stand-in still waiting goes on and ends.
        Answer("go");
        if (answers_ >= 0) ::close(answers_);
    }
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;
    // Lets a waiting stand-in go on with `answer`.
    void Answer(const std::string& answer) const {
        const std::string line = answer + "\n";
        if (answers_ < 0) return;
        [[maybe_unused]] const ssize_t n = ::write(answers_, line.data(), line.size());
    }

    testsupport::TempDir bin;
    std::unique_ptr<testsupport::ScopedEnv> path;

private:
    int answers_ = -1;
};

class MailStandIn : public StandIn {
public:
    // Exits with `exitStatus`; with `waits`, only once the test answers.
    explicit MailStandIn(int exitStatus = 0, bool waits = false)
        : StandIn("xdg-email", std::string("printf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args\"\n") +
                                   (waits ? "read -t 60 answer < \"$ANSWERS\"\n" : "") + "exit " +
                                   std::to_string(exitStatus) + "\n") {}
    bool ran() const { return std::filesystem::exists(bin.file("args")); }
    // The arguments of the last run.
    std::vector<std::string> args() const {
        std::vector<std::string> out;
        const std::string all = testsupport::readFile(bin.file("args"));
        size_t start = 0, end;
        while ((end = all.find('\n', start)) != std::string::npos) {
            out.push_back(all.substr(start, end - start));
            start = end + 1;
        }
        return out;
    }
};

// An `xorriso` that writes "half" to the image named after "-o", reports 50% done, waits for
// the test's answer, and then writes the whole image and exits 0, or on "fail" says why as the
// real one does and exits 5.
class DiscWriterStandIn : public StandIn {
public:
    DiscWriterStandIn()
        : StandIn("xorriso",
                  "out=; prev=\n"
                  "for a in \"$@\"; do [ \"$prev\" = -o ] && out=$a; prev=$a; done\n"
                  "printf half > \"$out\"\n"
                  "echo 'xorriso : UPDATE :  50.00% done' >&2\n"
                  "read -t 60 answer < \"$ANSWERS\"\n"
                  "if [ \"$answer\" = fail ]; then\n"
                  "  echo 'xorriso : FAILURE : Cannot write the image' >&2\n"
                  "  echo \"xorriso : aborting : -abort_on 'FAILURE' encountered 'FAILURE'\" >&2\n"
                  "  exit 5\n"
                  "fi\n"
                  "printf 'whole image' > \"$out\"\n") {}
};

}  // namespace mailtest

#pragma once
// A stand-in `xdg-email` first on PATH that records its arguments, one a line, and exits
// with the status it was made with.
#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace mailtest {

class MailStandIn {
public:
    explicit MailStandIn(int exitStatus = 0) {
        const std::string script = "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + bin.file("args") + "'\nexit " +
                                   std::to_string(exitStatus) + "\n";
        testsupport::writeFile(bin.file("xdg-email"), script);
        ::chmod(bin.file("xdg-email").c_str(), 0755);
        const char* old = std::getenv("PATH");
        path = std::make_unique<testsupport::ScopedEnv>("PATH", bin.path().string() + ":" + (old ? old : ""));
    }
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

    testsupport::TempDir bin;
    std::unique_ptr<testsupport::ScopedEnv> path;
};

}  // namespace mailtest

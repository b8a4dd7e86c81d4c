// The batch engine without windows: a run over real files whose overwrite question a stand-in
// answers, checked on the files written and on what the question was shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "batch/BatchEngine.h"
#include "batch/ClashQuestion.h"
#include "platform/PictureCodec.h"
#include "support/TestSupport.h"

using namespace batch;
namespace fs = std::filesystem;

namespace {

// A picture whose every pixel differs from its neighbours, so a copy shows and a mix-up does not
// pass. `seed` makes two pictures of the same size differ.
std::vector<uint8_t> Pattern(int w, int h, int seed) {
    std::vector<uint8_t> bits(size_t(4) * w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &bits[(size_t(y) * w + x) * 4];
            p[0] = uint8_t(x * 7 + y + seed);
            p[1] = uint8_t(y * 5 + seed * 3);
            p[2] = uint8_t(x ^ y);
        }
    return bits;
}

// The pixels of a PNG file ("" when it cannot be read), and its size.
struct Decoded {
    int width = 0;
    int height = 0;
    PixelBytes bits;
    bool operator==(const Decoded&) const = default;
};
Decoded Read(const std::string& path) {
    Picture p;
    if (codec::LoadPicture(path, p) != GpStatus::Ok) return {};
    return {p.width, p.height, std::move(p.bits)};
}

// What the question was shown, copied while it was open.
struct Shown {
    std::string question, path, outputName, sourceName;
    Decoded existing, proposed;
};

// Answers from a script: a standing answer for every clash, or the next of a list of answers.
class StandIn : public ClashQuestion {
public:
    std::optional<ClashAnswer> standing;
    std::vector<ClashAnswer> answers;
    std::vector<std::string> sought;
    std::vector<Shown> shown;

    std::optional<ClashAnswer> StandingAnswer(const std::string& path) override {
        sought.push_back(path);
        return standing;
    }
    ClashAnswer Ask(Clash clash) override {
        const PixelView& v = clash.proposed;
        shown.push_back(
            {clash.question,
             clash.path,
             clash.outputName,
             clash.sourceName,
             {clash.existing.width, clash.existing.height, clash.existing.bits},
             {v.width, v.height, PixelBytes(v.bits, v.bits + size_t(4) * v.width * v.height)}});
        return answers.at(shown.size() - 1);
    }
};

class BatchCore : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(src);
        fs::create_directories(out);
        // a.png meets an older a.png in the target folder; b.png has no file of its name there.
        Put(src + "/a.png", 40, 30, 1);
        Put(src + "/b.png", 20, 10, 2);
        Put(out + "/a.png", 12, 8, 3);
        settings.sourceFolder = src + "/";
        settings.targetFolder = out;
        settings.originalSize = true;
        settings.workers = 2;
    }
    static void Put(const std::string& path, int w, int h, int seed) {
        const std::vector<uint8_t> bits = Pattern(w, h, seed);
        ASSERT_EQ(codec::SavePng(path, PixelView{w, h, bits.data()}), GpStatus::Ok) << path;
    }
    std::vector<std::string> OutFiles() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(out)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    testsupport::TempDir dir;
    const std::string src = dir.file("src"), out = dir.file("out");
    const std::vector<BatchRow> rows = {{"a.png"}, {"b.png"}};
    BatchSettings settings;
};

}  // namespace

TEST_F(BatchCore, EachAnswerToAClashGivesItsFiles) {
    const Decoded oldA = Read(out + "/a.png"), newA = Read(src + "/a.png"), newB = Read(src + "/b.png");
    ASSERT_EQ(oldA.width, 12);
    struct Case {
        ClashDecision decision;
        // Where a.png's new picture goes ("" when nowhere), and what is then in the folder.
        const char* written;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {ClashDecision::Overwrite, "a.png", {"a.png", "b.png"}},
        {ClashDecision::Skip, "", {"a.png", "b.png"}},
        {ClashDecision::Sequential, "a_001.png", {"a.png", "a_001.png", "b.png"}},
        {ClashDecision::Rename, "renamed.png", {"a.png", "b.png", "renamed.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        fs::remove_all(out);
        fs::create_directories(out);
        Put(out + "/a.png", 12, 8, 3);
        StandIn question;
        // A rename answers with the path the picture goes to.
        question.answers = {{c.decision, c.decision == ClashDecision::Rename ? out + "/" + c.written : ""}};
        BatchEngine engine(question);
        const BatchResult r = engine.Run(settings, rows);

        EXPECT_TRUE(r.failures.empty()) << FailureNotice(r);
        EXPECT_EQ(OutFiles(), c.files);
        EXPECT_EQ(Read(out + "/b.png"), newB);
        if (*c.written) {
            EXPECT_EQ(r.written, (std::vector<std::string>{out + "/" + c.written, out + "/b.png"}));
            EXPECT_EQ(Read(out + "/" + c.written), newA);
        } else {
            EXPECT_EQ(r.written, std::vector<std::string>{out + "/b.png"});
            EXPECT_EQ(r.skipped, std::vector<std::string>{"a.png"});
        }
        // The older file stays unless it was overwritten.
        EXPECT_EQ(Read(out + "/a.png"), c.decision == ClashDecision::Overwrite ? newA : oldA);

        // One question, for a.png, with the picture on the disk and the one the run would write.
        ASSERT_EQ(question.shown.size(), 1u);
        const Shown& s = question.shown[0];
        EXPECT_EQ(s.question, "The picture 'a.png' exists.");
        EXPECT_EQ(s.path, out + "/a.png");
        EXPECT_EQ(s.outputName, "a.png");
        EXPECT_EQ(s.sourceName, "a.png");
        EXPECT_EQ(s.existing, oldA);
        EXPECT_EQ(s.proposed, newA);
    }
}

TEST_F(BatchCore, AStandingAnswerOrNoQuestionNeedsNoQuestionShown) {
    // "Yes To All" given before: every clash is overwritten without a question.
    Put(out + "/b.png", 5, 5, 4);
    StandIn yesToAll;
    yesToAll.standing = ClashAnswer{ClashDecision::Overwrite, {}};
    BatchEngine engine(yesToAll);
    BatchResult r = engine.Run(settings, rows);
    EXPECT_EQ(yesToAll.sought, (std::vector<std::string>{out + "/a.png", out + "/b.png"}));
    EXPECT_TRUE(yesToAll.shown.empty());
    EXPECT_EQ(r.written.size(), 2u);
    EXPECT_EQ(Read(out + "/a.png"), Read(src + "/a.png"));
    EXPECT_EQ(Read(out + "/b.png"), Read(src + "/b.png"));

    // Settings that do not ask on a clash never seek an answer and overwrite.
    Put(out + "/a.png", 12, 8, 3);
    StandIn unused;
    settings.askOnClash = false;
    r = BatchEngine(unused).Run(settings, rows);
    EXPECT_TRUE(unused.sought.empty());
    EXPECT_EQ(Read(out + "/a.png"), Read(src + "/a.png"));

    // An engine with no one to ask skips a picture whose file exists, as a question closed
    // without an answer does.
    Put(out + "/a.png", 12, 8, 3);
    const Decoded oldA = Read(out + "/a.png");
    settings.askOnClash = true;
    r = BatchEngine().Run(settings, rows);
    EXPECT_EQ(r.skipped, (std::vector<std::string>{"a.png", "b.png"}));
    EXPECT_EQ(Read(out + "/a.png"), oldA);
}

// Side-by-side timing of the picture pipeline that a batch run does on every photo: decode a
// large JPEG, resize it to fit 800 x 600 with bicubic resampling, write it as JPEG quality 85.
//
//   bench_imaging run full|sized IN OUT   one job on one picture, in this process
//   bench_imaging [--rounds N] [--data DIR] [--work DIR]
//                                         every job over every photo of DIR, each photo in a
//                                         process of its own, N rounds; prints medians
//
// Jobs: ours-full (the whole picture decoded, then resampled), ours-sized (the JPEG decoded at
// the smallest DCT scale that still covers 800 x 600, as the sized loader does, then the same
// resize and save), ImageMagick's convert and libvips' vipsthumbnail, each on one thread.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "imaging/cDIBDither.h"
#include "imaging/cDIBPal.h"
#include "imaging/cDib.h"
#include "imaging/mGDIpEx.h"
#include "platform/PictureCodec.h"

// Compares four ways of shrinking photos by running each one as a child process and reading its
// time and memory from the system. The parent lists the photos, then in every round hands each
// photo to each job through spawnAndMeasure. The two jobs of our own start this same program again
// with "run", which leads straight to runOne. Times are summed over the photos of a round, and the
// medians of those sums feed the table and the target checks. All results are kept in maps keyed
// by job name.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// The external tools get the same box and quality as literal text in the jobs table. Change both
// places together, or the jobs no longer do equal work.
constexpr int kBoxW = 800, kBoxH = 600, kQuality = 85;

// The result becomes the child's exit code: 2 for a picture that cannot be read, 3 for an unknown
// job, 4 for a failed resize, 5 for a failed save. The parent only tells 0 from the rest.
int runOne(const std::string& job, const std::string& in, const std::string& out) {
    cDib dib;
    cDIBPal pal;
    cDIBDither dither;
    if (job == "full") {
        auto pic = mGDIpEx::LoadPictureGdip(in);
        if (!pic) return 2;
        if (dib.CreateFromStdPicture(std::move(*pic), pal, dither) == 0) return 2;
    } else if (job == "sized") {
        Picture pic;
        // The box only guides the decoder here; the exact size comes from the resize below, which
        // both jobs share.
        if (codec::LoadPictureScaled(in, kBoxW, kBoxH, pic) != GpStatus::Ok) return 2;
        if (dib.CreateFromStdPicture(std::move(pic), pal, dither) == 0) return 2;
    } else {
        return 3;
    }
    int left, top, w, h;
    // Only w and h are used. The offsets left and top are filled in because the call demands them.
    dib.GetBestFitInfo(kBoxW, kBoxH, left, top, w, h, false);
    if (!mGDIpEx::ResampleDib(dib, w, h, true)) return 4;
    return mGDIpEx::SaveDibGdip(dib, out, codec::Format::Jpeg, kQuality, 24, 6) ? 0 : 5;
}

// One child's measurements, with wall and cpu in seconds.
struct Sample {
    double wall = 0, cpu = 0;
    long maxRssKb = 0;
    bool ok = true;
};

// Starts args[0] with the given arguments, waits for it to end and returns what it used. args must
// not be empty. Children run strictly one after another, so they do not compete with each other
// for the machine.
Sample spawnAndMeasure(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> argv, envp;
    // These pointers lead into the strings of args and env, so both vectors must be complete
    // before this point and stay unchanged until the spawn. Each list ends with a null pointer, as
    // posix_spawnp requires.
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The tools chatter (warnings about EXIF fields): keep the table readable.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    Sample s;
    // The clock starts before the spawn, so wall time includes process start-up for all jobs
    // alike.
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    // posix_spawnp returns an error number instead of setting errno. On failure the sample keeps
    // zero times and is marked as failed.
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
        s.ok = false;
        posix_spawn_file_actions_destroy(&actions);
        return s;
    }
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this one child. getrusage with RUSAGE_CHILDREN would add up the
    // CPU time of all children so far.
    wait4(pid, &status, 0, &usage);
    s.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    s.cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    // Linux gives ru_maxrss in kilobytes, hence the division by 1024 where megabytes are printed.
    s.maxRssKb = usage.ru_maxrss;
    // A child killed by a signal fails the first test, so its status is not mistaken for an exit
    // code.
    s.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return s;
}

// Takes a copy, so sorting leaves the caller's round order alone. {3, 1, 2} gives 2, {4, 1, 3, 2}
// gives 2.5, and an empty list gives 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    if (v.empty()) return 0;
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string findTool(const char* name) {
    // Prefer the packaged tools over look-alikes earlier on PATH.
    for (const char* dir : {"/usr/bin/", "/bin/"}) {
        const std::string p = std::string(dir) + name;
        if (::access(p.c_str(), X_OK) == 0) return p;
    }
    // A bare name makes posix_spawnp search PATH. If the tool is not there either, its runs are
    // counted as failures.
    return name;
}

// One contender. args builds the full command line and is a plain function pointer, so the lambdas
// stored in it cannot capture anything.
struct Job {
    std::string name;
    std::vector<std::string> (*args)(const std::string& self, const std::string& in, const std::string& out);
    std::vector<std::string> env;
    const char* ext;
};

}  // namespace

// Returns 1 when there are no photos or any child failed. A missed target is only printed and does
// not change the exit code.
int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "run") return runOne(argv[2], argv[3], argv[4]);

    int rounds = 5;
    std::string data = "bench/data", work = "";
    // Options come in pairs. A last key without a value is ignored, and an unknown key is skipped
    // together with its value. A round count of 0 or one that is not a number becomes 1.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        if (key == "--rounds")
            rounds = std::max(1, std::atoi(argv[i + 1]));
        else if (key == "--data")
            data = argv[i + 1];
        else if (key == "--work")
            work = argv[i + 1];
    }
    std::vector<std::string> photos;
    std::error_code ec;
    // With ec a folder that cannot be opened gives an empty loop instead of an exception, and the
    // check for no photos below reports it.
    for (const auto& e : fs::directory_iterator(data, ec)) {
        std::string ext = e.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
        if (e.is_regular_file() && (ext == ".jpg" || ext == ".jpeg")) photos.push_back(e.path().string());
    }
    // Directory order is unspecified. Sorting fixes the order of the runs and the index used in
    // output names.
    std::sort(photos.begin(), photos.end());
    if (photos.empty()) {
        std::fprintf(stderr, "no JPEG photos in %s\n", data.c_str());
        return 1;
    }
    if (work.empty())
        work = (fs::temp_directory_path() / ("bench-imaging-" + std::to_string(::getpid()))).string();
    fs::create_directories(work);

    // The largest photo decides the memory target: twice one decoded picture at 4 bytes a pixel.
    int64_t largestPixels = 0;
    std::string largest;
    for (const auto& p : photos) {
        int w = 0, h = 0;
        // Widening to 64 bits first keeps the product from overflowing: 50000 x 50000 is 2.5
        // billion, more than an int holds. Photos whose size cannot be read are left out of the
        // memory target.
        if (codec::ReadPictureSize(p, w, h) == GpStatus::Ok && int64_t{w} * h > largestPixels) {
            largestPixels = int64_t{w} * h;
            largest = p;
        }
    }

    // argv[0] may be relative or a bare name found through PATH, so the path for restarting this
    // program is taken from the kernel.
    const std::string self = fs::canonical("/proc/self/exe").string();
    // Static, because the captureless lambdas below can then use them. Both must be set before the
    // first job builds its command line.
    static std::string convertTool, vipsTool;
    convertTool = findTool("convert");
    vipsTool = findTool("vipsthumbnail");
    // The names double as map keys, and the summary looks them up as literals. A name changed only
    // here would make those lookups add empty entries with a median of 0.
    const std::vector<Job> jobs = {
        {"ours-full",
         [](const std::string& s, const std::string& in, const std::string& out) {
             return std::vector<std::string>{s, "run", "full", in, out};
         },
         {},
         ".jpg"},
        {"ours-sized",
         [](const std::string& s, const std::string& in, const std::string& out) {
             return std::vector<std::string>{s, "run", "sized", in, out};
         },
         {},
         ".jpg"},
        {"imagemagick",
         [](const std::string&, const std::string& in, const std::string& out) {
             return std::vector<std::string>{convertTool, in, "-resize", "800x600", "-quality", "85", out};
         },
         {"MAGICK_THREAD_LIMIT=1", "OMP_NUM_THREADS=1"},
         ".jpg"},
        {"vips",
         [](const std::string&, const std::string& in, const std::string& out) {
             // vipsthumbnail reads save options from brackets after the output name, which is how
             // the quality gets in.
             return std::vector<std::string>{vipsTool, in, "--size", "800x600", "-o", out + "[Q=85]"};
         },
         {"VIPS_CONCURRENCY=1"},
         ".jpg"},
    };

    std::printf("bench_imaging: %zu photos in %s, %d rounds; largest %s (%.1f MP)\n", photos.size(),
                data.c_str(), rounds, fs::path(largest).filename().c_str(), largestPixels / 1e6);
    // Each list gets one entry a round: the job's total over all photos.
    std::map<std::string, std::vector<double>> walls, cpus;
    std::map<std::string, long> peakKb;
    std::map<std::string, int> failures;
    for (int r = 0; r < rounds; ++r) {
        // Jobs take turns photo by photo, so a slow spell of the machine hits all of them.
        std::map<std::string, double> wall, cpu;
        for (size_t i = 0; i < photos.size(); ++i) {
            for (const Job& job : jobs) {
                // The name carries the job and photo index but not the round, so later rounds
                // overwrite the files of earlier ones.
                const std::string out = work + "/" + job.name + "-" + std::to_string(i) + job.ext;
                const Sample s = spawnAndMeasure(job.args(self, photos[i], out), job.env);
                if (!s.ok) ++failures[job.name];
                wall[job.name] += s.wall;
                cpu[job.name] += s.cpu;
                // The peak is the highest of all photos and rounds, not a median, since the memory
                // target is an upper limit.
                peakKb[job.name] = std::max(peakKb[job.name], s.maxRssKb);
            }
        }
        for (const Job& job : jobs) {
            walls[job.name].push_back(wall[job.name]);
            cpus[job.name].push_back(cpu[job.name]);
        }
        std::printf("  round %d done\n", r + 1);
        std::fflush(stdout);
    }

    std::printf("\n%-12s %12s %12s %14s %9s\n", "job", "wall (s)", "cpu (s)", "peak RSS (MB)", "failures");
    for (const Job& job : jobs)
        std::printf("%-12s %12.3f %12.3f %14.1f %9d\n", job.name.c_str(), median(walls[job.name]),
                    median(cpus[job.name]), peakKb[job.name] / 1024.0, failures[job.name]);
    const double full = median(walls["ours-full"]), sized = median(walls["ours-sized"]);
    const double im = median(walls["imagemagick"]), vips = median(walls["vips"]);
    // Starting with 2.0 makes the whole product floating point. For a photo of 12 million pixels
    // it gives 96,000,000 bytes, about 91.6 MB.
    const double memoryTargetMb = 2.0 * largestPixels * 4 / (1024.0 * 1024.0);
    auto verdict = [](bool ok) { return ok ? "ok" : "MISSED"; };
    // The check multiplies instead of testing the printed quotient, so it needs no division. With
    // full = 1.5 and vips = 1.0 it prints 1.50 and ok, as 1.5 is within 1.6.
    std::printf("\nours-full / vips        = %.2f (target <= 1.6) %s\n", full / vips,
                verdict(full <= 1.6 * vips));
    // Here a larger ratio is better, so the comparison turns round.
    std::printf("imagemagick / ours-full = %.2f (target >= 2.8) %s\n", im / full, verdict(im >= 2.8 * full));
    std::printf("ours-sized / vips       = %.2f (target <= 1.0) %s\n", sized / vips, verdict(sized <= vips));
    const double peakFull = peakKb["ours-full"] / 1024.0, peakSized = peakKb["ours-sized"] / 1024.0;
    std::printf(
        "peak memory: ours-full %.1f MB, ours-sized %.1f MB; target <= %.1f MB (2 x %.1f MP x 4 bytes) %s\n",
        peakFull, peakSized, memoryTargetMb, largestPixels / 1e6,
        verdict(std::max(peakFull, peakSized) <= memoryTargetMb));
    std::printf("bench full ours=%.3f imagemagick=%.3f vips=%.3f\n", full, im, vips);
    std::printf("bench sized ours=%.3f imagemagick=%.3f vips=%.3f\n", sized, im, vips);
    // Passing ec keeps a failed clean-up from throwing after the results are printed.
    fs::remove_all(work, ec);
    int failed = 0;
    for (const auto& [name, n] : failures) failed += n;
    return failed ? 1 : 0;
}

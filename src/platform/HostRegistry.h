#pragma once
// Where a window finds what it uses of a window above it. A window below the main window
// includes only a small host interface (MakeItFitHost, SaverHost, ...); the main window, or a
// test's stand-in, implements that interface and registers itself, and the window asks for it
// here. Each interface has its own slot; a host header names its slot for its users:
//
//     using makeitfithost = HostRegistry<MakeItFitHost>;
//     makeitfithost::Register(this);  ...  if (MakeItFitHost* host = makeitfithost::Get()) ...
template <class Host>
class HostRegistry {
public:
    HostRegistry() = delete;

    // `host` answers from now on; nullptr leaves the slot empty. A host that goes away while
    // registered takes itself out.
    static void Register(Host* host) { slot_ = host; }
    // The registered host; nullptr when none.
    static Host* Get() { return slot_; }

private:
    inline static Host* slot_ = nullptr;
};

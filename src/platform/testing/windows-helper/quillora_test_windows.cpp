// quillora-test-windows: plain X clients for tests of the window catalogue and its captures.
//
//   quillora-test-windows [--depth N] [--launcher CLASS:TITLE] --window TITLE:CLASS:WxH:RRGGBB[:TYPE] ...
//
// The first process shows the launcher window (if asked), then forks a chain of N children
// (default 0); the last of them shows the windows, each filled with its colour. TYPE is normal,
// dock, desktop, notification, above, skiptaskbar or unmanaged (override-redirect). Every process dies with
// its parent, so ending the first one ends the chain. On standard output:
//   pid <generation> <pid>
//   window <id> <pid> <title>
//   ready
#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Spec {
  std::string title, windowClass, type = "normal";
  int width = 200, height = 150;
  unsigned colour = 0x808080;
};

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1) parts.push_back(text.substr(start, at - start));
  parts.push_back(text.substr(start));
  return parts;
}

bool parseWindow(const std::string& text, Spec& spec) {
  const std::vector<std::string> parts = split(text, ':');
  if (parts.size() < 4) return false;
  spec.title = parts[0];
  spec.windowClass = parts[1];
  if (std::sscanf(parts[2].c_str(), "%dx%d", &spec.width, &spec.height) != 2) return false;
  spec.colour = unsigned(std::strtoul(parts[3].c_str(), nullptr, 16));
  if (parts.size() > 4) spec.type = parts[4];
  return spec.width > 0 && spec.height > 0;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
  const xcb_atom_t value = reply ? reply->atom : XCB_NONE;
  std::free(reply);
  return value;
}

void setText(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type, const std::string& text) {
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, property, type, 8, uint32_t(text.size()), text.data());
}

void setAtom(xcb_connection_t* c, xcb_window_t w, const char* property, const char* value) {
  const xcb_atom_t a = atom(c, value);
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, property), XCB_ATOM_ATOM, 32, 1, &a);
}

xcb_window_t show(xcb_connection_t* c, xcb_screen_t* screen, const Spec& spec) {
  const xcb_window_t w = xcb_generate_id(c);
  const bool unmanaged = spec.type == "unmanaged";
  const uint32_t values[] = {spec.colour, unmanaged ? 1u : 0u, XCB_EVENT_MASK_EXPOSURE};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 40, 40, uint16_t(spec.width), uint16_t(spec.height), 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                    XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
  setText(c, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, spec.title);
  setText(c, w, atom(c, "_NET_WM_NAME"), atom(c, "UTF8_STRING"), spec.title);
  const std::string wmClass = spec.windowClass + std::string(1, '\0') + spec.windowClass + std::string(1, '\0');
  setText(c, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, wmClass);
  const uint32_t pid = uint32_t(getpid());
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
  if (spec.type == "dock") setAtom(c, w, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DOCK");
  else if (spec.type == "desktop") setAtom(c, w, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DESKTOP");
  else if (spec.type == "notification") setAtom(c, w, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NOTIFICATION");
  else if (spec.type == "above") setAtom(c, w, "_NET_WM_STATE", "_NET_WM_STATE_ABOVE");
  else if (spec.type == "skiptaskbar") setAtom(c, w, "_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR");
  if (!unmanaged && spec.type != "dock" && spec.type != "desktop" && spec.type != "notification")
    setAtom(c, w, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL");
  // Fixed size, so the window manager keeps the size asked for.
  uint32_t hints[18] = {};
  hints[0] = (1u << 4) | (1u << 5);  // PMinSize | PMaxSize
  hints[5] = hints[7] = uint32_t(spec.width);
  hints[6] = hints[8] = uint32_t(spec.height);
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
  xcb_map_window(c, w);
  return w;
}

[[noreturn]] void serve(xcb_connection_t* c) {
  xcb_flush(c);
  while (xcb_generic_event_t* event = xcb_wait_for_event(c)) std::free(event);
  std::_Exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  int depth = 0;
  std::string launcher;
  std::vector<Spec> windows;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--depth" && i + 1 < argc) depth = std::atoi(argv[++i]);
    else if (arg == "--launcher" && i + 1 < argc) launcher = argv[++i];
    else if (arg == "--window" && i + 1 < argc) {
      Spec spec;
      if (!parseWindow(argv[++i], spec)) {
        std::fprintf(stderr, "bad window: %s\n", argv[i]);
        return 2;
      }
      windows.push_back(spec);
    } else {
      std::fprintf(stderr, "unknown argument: %s\n", arg.c_str());
      return 2;
    }
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const pid_t first = getpid();
  std::printf("pid 0 %d\n", int(first));
  xcb_connection_t* launcherConnection = nullptr;
  if (!launcher.empty()) {
    launcherConnection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(launcherConnection)) return 1;
    Spec spec;
    const std::vector<std::string> parts = split(launcher, ':');
    spec.windowClass = parts[0];
    spec.title = parts.size() > 1 ? parts[1] : parts[0];
    spec.width = spec.height = 120;
    const xcb_window_t w = show(launcherConnection, xcb_setup_roots_iterator(xcb_get_setup(launcherConnection)).data, spec);
    xcb_flush(launcherConnection);
    std::printf("window %u %d %s\n", unsigned(w), int(first), spec.title.c_str());
  }
  for (int generation = 1; generation <= depth; ++generation) {
    const pid_t child = fork();
    if (child < 0) return 1;
    if (child > 0) {
      if (launcherConnection) serve(launcherConnection);  // the launcher keeps its window up
      int status = 0;
      waitpid(child, &status, 0);
      return 0;
    }
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() == 1) return 0;  // the parent is already gone
    if (launcherConnection) {
      // The child must not share the launcher's connection.
      launcherConnection = nullptr;
    }
    std::printf("pid %d %d\n", generation, int(getpid()));
  }
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) return 1;
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  std::vector<xcb_window_t> ids;
  for (const Spec& spec : windows) ids.push_back(show(c, screen, spec));
  xcb_flush(c);
  for (size_t i = 0; i < ids.size(); ++i) std::printf("window %u %d %s\n", unsigned(ids[i]), int(getpid()), windows[i].title.c_str());
  std::printf("ready\n");
  std::fflush(stdout);
  serve(c);
}

// A process of its own that makes one screenshot request's preparations, as the application does
// before it asks the desktop (the request's record written, the user's files at KDE's names moved
// aside), and then ends as the test tells it: killed, or leaving as the application leaves.
//
//   quillora_test_screenshot_request SERVICE
//
// Prints "opened <handle>" once ready; then, given the line "leave" on its input, settles what it
// holds as the application's end does and prints "left". A test kills it instead by its PID.
#include "platform/capture/portal/desktop_screenshot_request.h"

#include <QGuiApplication>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
  // Its displays are the desktop whose whole picture the request's record expects.
  QGuiApplication application(argc, argv);
  if (argc < 2) return 2;
  const std::shared_ptr<DesktopScreenshotRequest> request =
      DesktopScreenshotRequest::open(QString::fromLocal8Bit(argv[1]), 60000);
  if (!request) return 1;
  std::printf("opened %s\n", qPrintable(request->handle()));
  std::fflush(stdout);
  std::string line;
  while (std::getline(std::cin, line))
    if (line == "leave") break;
  DesktopScreenshotRequest::settleForExit();
  std::printf("left\n");
  std::fflush(stdout);
  return 0;
}

#pragma once
// A message box with an OK button and no owner window. Without a display
// (or when the box cannot be shown) the message goes to stderr as one line.
#include <string>
#include <vector>

namespace platform {

// text and caption in UTF-8.
void SystemMessageBox(const char *text, const char *caption);

// While one exists, message boxes are recorded here instead of being shown.
class message_box_capture {
public:
  struct box {
    std::string Text;
    std::string Caption;
  };
  message_box_capture();
  ~message_box_capture();
  message_box_capture(const message_box_capture &) = delete;
  message_box_capture &operator=(const message_box_capture &) = delete;

  std::vector<box> Boxes;

private:
  message_box_capture *Previous;
};

} // namespace platform

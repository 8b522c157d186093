#include "path/path_alert.h"

#include "platform/message_box.h"

void PathFinderAlert(const char *text, const char *caption) {
  platform::SystemMessageBox(text, caption);
}

#include "frontend/hud/hud_parts.h"

#include <algorithm>

#include "dialogs/dialog_system.h"
#include "graphics/sprites/sprite.h"

int BarFrame(int first, int last, int64_t value, int64_t max) {
  if (max <= 0 || first <= 0 || last < first) return -1;
  value = std::clamp<int64_t>(value, 0, max);
  return static_cast<int>(first + (int64_t(last) - first) * value / max);
}

int BarFramePercent(int first, int last, int percent) {
  if (first <= 0 || last < first) return -1;
  const double p = std::clamp(percent * 0.01, 0.0, 1.0);
  return first + static_cast<int>(p * (last - first));
}

std::u16string FormatText(const char16_t *format, std::initializer_list<text_arg> args) {
  std::u16string out;
  if (!format) return out;
  auto next = args.begin();
  for (const char16_t *c = format; *c; ++c) {
    if (*c != u'%' || !c[1]) {
      out += *c;
      continue;
    }
    const char16_t kind = c[1];
    if (kind == u'%') {
      out += u'%';
      ++c;
      continue;
    }
    const bool number = kind == u'i' || kind == u'd' || kind == u'u';
    if ((!number && kind != u's') || next == args.end() ||
        (number ? !std::holds_alternative<int64_t>(*next) : !std::holds_alternative<std::u16string>(*next))) {
      out += *c;
      continue;
    }
    if (number) {
      const std::string digits = std::to_string(std::get<int64_t>(*next));
      out.append(digits.begin(), digits.end());
    } else {
      out += std::get<std::u16string>(*next);
    }
    ++next;
    ++c;
  }
  return out;
}

std::unique_ptr<sprite> MakeTooltip(dialog_system &dialogs, const std::u16string &text, const font *f) {
  dialog_shell *shell = dialogs.GetShell();
  if (!shell || !dialogs.OurTooltipTemplate || !f || text.empty()) return nullptr;
  return MakeTooltipPicture(*shell, *dialogs.OurTooltipTemplate, text.c_str(), f);
}

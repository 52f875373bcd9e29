#include "console/host/linux/console_keymap.h"

#include <linux/kd.h>
#include <linux/keyboard.h>
#include <sys/ioctl.h>

#include <memory>

#include "console/host/terminal/linux_keycodes.h"

namespace renfold::host::linux_host {
namespace {

using terminal::Keymap;

static_assert(terminal::keysym::kLetter == KT_LETTER && terminal::keysym::kDead2 == KT_DEAD2);
static_assert(terminal::keysym::kCompose == KVAL(K_COMPOSE) &&
              terminal::keysym::kBareNumLock == KVAL(K_BARENUMLOCK) &&
              terminal::keysym::kNoSuchTable == KVAL(K_NOSUCHMAP));
static_assert(terminal::keysym::kAltGrBit == KG_ALTGR &&
              terminal::keysym::kCtrlRightBit == KG_CTRLR);
static_assert(terminal::keysym::kPadComma == KVAL(K_PCOMMA) &&
              terminal::keysym::kPadDot == KVAL(K_PDOT) &&
              terminal::keysym::kPadEnter == KVAL(K_PENTER));
static_assert(Keymap::kTableCount == MAX_NR_KEYMAPS && Keymap::kKeycodeCount <= NR_KEYS);

std::optional<unsigned short> EntryOf(int fd, int table, int keycode) {
  kbentry entry{};
  entry.kb_table = static_cast<unsigned char>(table);
  entry.kb_index = static_cast<unsigned char>(keycode);
  if (::ioctl(fd, KDGKBENT, &entry) != 0) return std::nullopt;
  return entry.kb_value;
}

void ReadTable(int fd, int table, Keymap& keymap) {
  // Asked for keycode 0, the console names a table it does not have.
  const auto first = EntryOf(fd, table, 0);
  if (!first || *first == K_NOSUCHMAP) return;
  keymap.AddTable(table);
  for (int keycode = 1; keycode < Keymap::kKeycodeCount; ++keycode) {
    if (!terminal::PcKeyOfKeycode(keycode)) continue;
    if (const auto value = EntryOf(fd, table, keycode)) keymap.Set(table, keycode, *value);
  }
}

void ReadCompositions(int fd, Keymap& keymap) {
  auto unicode = std::make_unique<kbdiacrsuc>();
  if (::ioctl(fd, KDGKBDIACRUC, unicode.get()) == 0) {
    for (unsigned int i = 0; i < unicode->kb_cnt && i < std::size(unicode->kbdiacruc); ++i) {
      const kbdiacruc& entry = unicode->kbdiacruc[i];
      keymap.compositions.push_back({entry.diacr, entry.base, entry.result});
    }
    return;
  }
  auto latin = std::make_unique<kbdiacrs>();
  if (::ioctl(fd, KDGKBDIACR, latin.get()) != 0) return;
  for (unsigned int i = 0; i < latin->kb_cnt && i < std::size(latin->kbdiacr); ++i) {
    const kbdiacr& entry = latin->kbdiacr[i];
    keymap.compositions.push_back({entry.diacr, entry.base, entry.result});
  }
}

}  // namespace

Keymap ReadConsoleKeymap(int fd) {
  Keymap keymap;
  for (int table = 0; table < Keymap::kTableCount; ++table) ReadTable(fd, table, keymap);
  if (keymap.HasTable(0)) ReadCompositions(fd, keymap);
  return keymap;
}

}  // namespace renfold::host::linux_host

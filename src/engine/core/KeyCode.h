/*
 * Gives keys and mouse buttons fixed 32-bit numbers and pairs them with a script name and a line
 * of doc in a compile-time table. The enum sets the numbers and the table refers to them by
 * enumerator, so a changed number needs no edit in the table. The table is written out by hand, so
 * a new code reaches it only through a row of its own. It holds the enumerators in their declared
 * order, None included and Count left out.
 */
#pragma once
// The codes of keys and mouse buttons, and their names for scripts. Printable keys are their
// ASCII codes (letters lower case), the rest codes of our own; Escape is a phone's back key.

#include <cstdint>

#include "engine/core/RecordFields.h"

namespace engine {

// Enumerators without a number take the previous one plus one, so inserting a name inside a run
// shifts the codes after it up to the next explicit value.
enum class KeyCode : std::int32_t {
  None = 0,
  Backspace = 8,
  Tab = 9,
  Return = 13,
  Escape = 27,  // the back key of a phone
  Space = 32,
  // The run gives 48 to 57, the characters '0' to '9', so a digit d has the code 48 + d.
  Alpha0 = 48, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  // The run gives 97 to 122, the characters 'a' to 'z'. The upper-case codes 65 to 90 have no
  // enumerator.
  A = 97, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Delete = 127,
  // Starting at 256 keeps these codes clear of any single-byte character. The run goes on through
  // the next two lines: UpArrow is 256, Home 260, Insert 264, LeftShift 265 and RightAlt 270.
  UpArrow = 256, DownArrow, LeftArrow, RightArrow,
  Home, End, PageUp, PageDown, Insert,
  LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
  // The explicit start leaves 271 to 289 unused, so names can be added after RightAlt without
  // moving the function keys, which take 290 to 301.
  F1 = 290, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  // Buttons share the number space of the keys, so one KeyCode can stand for either. Mouse1, the
  // right button, is 331 and Mouse2, the middle one, is 332.
  Mouse0 = 330, Mouse1, Mouse2,  // left, right, middle button
  // Follows Mouse2 and so equals 333. It bounds the codes and is not the number of keys, because
  // the ranges have gaps; an array indexed by code needs this many places. It must stay last to
  // remain above every code.
  Count  // not a key: one past the last code
};

// Every key code with its name and a line of doc, as scripts see them.
inline constexpr EnumValue<KeyCode> KeyCodeValues[] = {
    {"None", KeyCode::None, "no key"},
    {"Backspace", KeyCode::Backspace, "the backspace key"},
    {"Tab", KeyCode::Tab, "the tab key"},
    {"Return", KeyCode::Return, "the return (enter) key"},
    {"Escape", KeyCode::Escape, "the escape key: a phone's back key"},
    {"Space", KeyCode::Space, "the space bar"},
    {"Alpha0", KeyCode::Alpha0, "the 0 key of the main row"},
    {"Alpha1", KeyCode::Alpha1, "the 1 key of the main row"},
    {"Alpha2", KeyCode::Alpha2, "the 2 key of the main row"},
    {"Alpha3", KeyCode::Alpha3, "the 3 key of the main row"},
    {"Alpha4", KeyCode::Alpha4, "the 4 key of the main row"},
    {"Alpha5", KeyCode::Alpha5, "the 5 key of the main row"},
    {"Alpha6", KeyCode::Alpha6, "the 6 key of the main row"},
    {"Alpha7", KeyCode::Alpha7, "the 7 key of the main row"},
    {"Alpha8", KeyCode::Alpha8, "the 8 key of the main row"},
    {"Alpha9", KeyCode::Alpha9, "the 9 key of the main row"},
    {"A", KeyCode::A, "the A key"},
    {"B", KeyCode::B, "the B key"},
    {"C", KeyCode::C, "the C key"},
    {"D", KeyCode::D, "the D key"},
    {"E", KeyCode::E, "the E key"},
    {"F", KeyCode::F, "the F key"},
    {"G", KeyCode::G, "the G key"},
    {"H", KeyCode::H, "the H key"},
    {"I", KeyCode::I, "the I key"},
    {"J", KeyCode::J, "the J key"},
    {"K", KeyCode::K, "the K key"},
    {"L", KeyCode::L, "the L key"},
    {"M", KeyCode::M, "the M key"},
    {"N", KeyCode::N, "the N key"},
    {"O", KeyCode::O, "the O key"},
    {"P", KeyCode::P, "the P key"},
    {"Q", KeyCode::Q, "the Q key"},
    {"R", KeyCode::R, "the R key"},
    {"S", KeyCode::S, "the S key"},
    {"T", KeyCode::T, "the T key"},
    {"U", KeyCode::U, "the U key"},
    {"V", KeyCode::V, "the V key"},
    {"W", KeyCode::W, "the W key"},
    {"X", KeyCode::X, "the X key"},
    {"Y", KeyCode::Y, "the Y key"},
    {"Z", KeyCode::Z, "the Z key"},
    {"Delete", KeyCode::Delete, "the delete key"},
    {"UpArrow", KeyCode::UpArrow, "the up arrow"},
    {"DownArrow", KeyCode::DownArrow, "the down arrow"},
    {"LeftArrow", KeyCode::LeftArrow, "the left arrow"},
    {"RightArrow", KeyCode::RightArrow, "the right arrow"},
    {"Home", KeyCode::Home, "the home key"},
    {"End", KeyCode::End, "the end key"},
    {"PageUp", KeyCode::PageUp, "the page up key"},
    {"PageDown", KeyCode::PageDown, "the page down key"},
    {"Insert", KeyCode::Insert, "the insert key"},
    {"LeftShift", KeyCode::LeftShift, "the left shift key"},
    {"RightShift", KeyCode::RightShift, "the right shift key"},
    {"LeftControl", KeyCode::LeftControl, "the left control key"},
    {"RightControl", KeyCode::RightControl, "the right control key"},
    {"LeftAlt", KeyCode::LeftAlt, "the left alt key"},
    {"RightAlt", KeyCode::RightAlt, "the right alt key"},
    {"F1", KeyCode::F1, "function key 1"},
    {"F2", KeyCode::F2, "function key 2"},
    {"F3", KeyCode::F3, "function key 3"},
    {"F4", KeyCode::F4, "function key 4"},
    {"F5", KeyCode::F5, "function key 5"},
    {"F6", KeyCode::F6, "function key 6"},
    {"F7", KeyCode::F7, "function key 7"},
    {"F8", KeyCode::F8, "function key 8"},
    {"F9", KeyCode::F9, "function key 9"},
    {"F10", KeyCode::F10, "function key 10"},
    {"F11", KeyCode::F11, "function key 11"},
    {"F12", KeyCode::F12, "function key 12"},
    {"Mouse0", KeyCode::Mouse0, "the left mouse button"},
    {"Mouse1", KeyCode::Mouse1, "the right mouse button"},
    {"Mouse2", KeyCode::Mouse2, "the middle mouse button"},
};

}  // namespace engine

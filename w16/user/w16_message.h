// Creating, destroying and messaging windows: the one routine through which every message
// reaches a window procedure, the worker behind CreateWindow, CreateDialog and MessageBox, and
// the sends of the window manager. The Win16 functions themselves are declared in w16_adapters.h.
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"
#include "w16/w16_adapters.h"

inline constexpr const char* kW16ControlNotImplementedText = "standard control not implemented yet (phase 4): ";
inline constexpr const char* kW16UnknownBuiltinText = "unknown built-in procedure";
inline constexpr const char* kW16UnknownWindowProcText = "window procedure is not a known code pointer";

// Sizes of the structures handed to window procedures in scratch memory.
inline constexpr uint32_t kW16MinMaxInfoBytes = 20;
inline constexpr uint32_t kW16CreateStructBytes = 34;

// 0 for a bad handle, else the window's procedure with the window manager's return address.
uint32_t w16_send(uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam);
// Runs a built-in procedure natively or calls the game's procedure through the call-through
// table with the Win16 arguments pushed; stops the run for unknown procedures and for one that
// did not pop its 10 argument bytes.
uint32_t w16_call_window_proc(uint32_t proc, uint32_t return_address, uint16_t window, uint16_t msg, uint16_t wparam,
                              uint32_t lparam);
// The handle, or 0 when the window could not be made or died while it was made.
uint16_t w16_create_window_ex(uint32_t ex_style, const char* class_name, FarPtr class_far, FarPtr title_far,
                              uint32_t style, int16_t x, int16_t y, int16_t width, int16_t height, uint16_t parent,
                              uint16_t menu, uint16_t instance, FarPtr create_param);

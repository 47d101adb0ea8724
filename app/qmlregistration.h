#pragma once

// Placeholders of module Orvix 1.0: CloudGroup, CloudResource and CloudMember, each
// only when the module has no type of that name yet.
void registerOrvixPlaceholders();

// CloudDevice in module Brantel 1.0, when not there yet.
void registerCloudDevice();

// The QML-file singletons DUITaskManager and API of module Brantel 1.0.
void registerBrantelSingletons();

// The singleton PageProperties of module Quorvel 1.0, which the page moves of the main
// window and the page library consult.
void registerPageProperties();

// The singleton QuickRenderer of module Quorvel 1.0, which tells the kit's effects whether
// the windows are drawn by the software renderer, and PaintedEffect, their form for it.
void registerRendering();

// Every QML type and singleton of the program's own that its pages import, as start-up
// registers them: the placeholders, CloudDevice, the Brantel singletons, PageProperties, the
// renderer's types and the DUI screens' script sandbox.
void registerProgramTypes();

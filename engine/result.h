#pragma once
// Result codes answered by loaders and engine operations.

enum : int {
  RES_Ok = 0,
  RES_Unsupported = 1, // a conversion that does not exist, cropping run-length pixels
  RES_DirectX = 2,     // the display refused an operation
  RES_NoMemory = 3,
  RES_Bounds = 4,  // outside the clip area or bounds
  RES_NoFile = 5,  // file cannot be opened or created
  RES_Version = 6, // unsupported record version
  RES_NothingToDo = 10,
  RES_Fail = 255,
};

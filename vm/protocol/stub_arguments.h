// How the VM lays out the arguments of a stub call. A stub receives an array of pointers, one
// per declared parameter; entry i points to the storage of argument i, which holds, by the
// parameter's declared EVMType:
//
//   1 boolean, 8 int32 (any flags)    an int32_t
//   12 real (any flags)               a double
//   14                                an intptr_t: addresses and handles are pointer-sized on
//                                     this platform
//   122, 127, 131 texts               a const char16_t* to a zero-terminated UTF-16 text (the
//                                     text pointer of a VM string; null for an empty text)
//   28 buffer                         the data pointer of a VM buffer (what CXBlob holds)
//   31 value                          the value record itself (STVMValueRecord)
//   65 font value                     the value's record itself
//   150 point                         STVMPoint itself
//   151 rectangle                     STVMRect itself
//   100, 112 arrays, 30 object        a pointer to the VM array or framework object
//   111 and 133 language objects,     the object pointer: what the object's IVMObject slot 7
//   57 window                         (pGetObject) answers
//   124 destination                   an IZEPImage*
//   66                                nothing the stub reads
//
// A method stub's array leaves out the object the method is called on: it is passed apart.
#pragma once

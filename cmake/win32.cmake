# win32 build: being written

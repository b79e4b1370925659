# os2 build: being written

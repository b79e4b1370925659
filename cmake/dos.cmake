# dos build: being written

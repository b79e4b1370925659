// reader.cc — (being written)

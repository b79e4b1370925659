// pass.cc — (being written)

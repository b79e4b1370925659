// message.cc — (being written)

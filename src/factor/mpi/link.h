// SPDX-License-Identifier: BSD-2-Clause
// The processes of an MPI run and the bytes between them. Every MPI call
// is made under one lock, so that any thread may call (the library is
// asked for MPI_THREAD_SERIALIZED); a wait polls, so that the lock is
// never held while a message is awaited.
#pragma once

#include <string>

enum mpi_tag { tag_job = 1, tag_result = 2 };

// Starts MPI; false with message when it cannot give the threads we need.
bool mpi_link_start(int &argc, char **&argv, std::string &message);
void mpi_link_end();
int mpi_rank();
int mpi_ranks();

void mpi_send(int rank, int tag, const std::string &bytes);
// Takes a waiting message of this tag from any rank; false when none waits.
bool mpi_try_receive(int &source, int tag, std::string &bytes);
// Sleeps the short while a polling loop waits between its looks.
void mpi_poll_pause();

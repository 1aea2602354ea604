// SPDX-License-Identifier: BSD-2-Clause
#include "factor/mpi/link.h"

#include <chrono>
#include <climits>
#include <mpi.h>
#include <mutex>
#include <thread>

namespace {

std::mutex calls;
int rank = 0;
int ranks = 1;

} // namespace

bool mpi_link_start(int &argc, char **&argv, std::string &message)
{
    int provided = 0;
    MPI_Init_thread(&argc, &argv, MPI_THREAD_SERIALIZED, &provided);
    if (provided < MPI_THREAD_SERIALIZED) {
        message = "this MPI library cannot serve calls from several threads";
        return false;
    }
    MPI_Comm_rank(MPI_COMM_WORLD, &rank);
    MPI_Comm_size(MPI_COMM_WORLD, &ranks);
    return true;
}

void mpi_link_end()
{
    std::lock_guard<std::mutex> hold(calls);
    MPI_Finalize();
}

int mpi_rank()
{
    return rank;
}

int mpi_ranks()
{
    return ranks;
}

void mpi_send(int to, int tag, const std::string &bytes)
{
    std::lock_guard<std::mutex> hold(calls);
    // Messages here are far below 2 GiB: a sieved A's relations are a few
    // hundred kilobytes.
    MPI_Send(bytes.data(), static_cast<int>(bytes.size()), MPI_BYTE, to, tag, MPI_COMM_WORLD);
}

bool mpi_try_receive(int &source, int tag, std::string &bytes)
{
    std::lock_guard<std::mutex> hold(calls);
    int waiting = 0;
    MPI_Status status;
    MPI_Iprobe(MPI_ANY_SOURCE, tag, MPI_COMM_WORLD, &waiting, &status);
    if (!waiting)
        return false;
    int size = 0;
    MPI_Get_count(&status, MPI_BYTE, &size);
    bytes.resize(static_cast<std::size_t>(size));
    source = status.MPI_SOURCE;
    MPI_Recv(&bytes[0], size, MPI_BYTE, source, tag, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
    return true;
}

void mpi_poll_pause()
{
    std::this_thread::sleep_for(std::chrono::microseconds(1000));
}

// SPDX-License-Identifier: BSD-2-Clause
#include "factor/mpi/link.h"

#include <chrono>
#include <list>
#include <map>
#include <mpi.h>
#include <mutex>
#include <thread>

namespace {

// Sends and receives never block: a large message goes by rendezvous, and
// a blocking call would spin until the other rank looks, holding the lock.
// Each is started, then tested at every later call until it is done.
struct pending_send {
    MPI_Request request;
    std::string bytes;
};

struct pending_receive {
    MPI_Request request;
    std::string bytes;
    int source;
};

std::mutex calls;
std::list<pending_send> sends;
std::map<int, pending_receive> receives; // by tag, at most one each
int own_rank = 0;
int rank_count = 1;

// Under the lock: drops the sends that are done.
void progress_sends()
{
    for (auto it = sends.begin(); it != sends.end();) {
        int done = 0;
        MPI_Test(&it->request, &done, MPI_STATUS_IGNORE);
        it = done ? sends.erase(it) : std::next(it);
    }
}

} // namespace

bool mpi_link_start(int &argc, char **&argv, std::string &message)
{
    int provided = 0;
    MPI_Init_thread(&argc, &argv, MPI_THREAD_SERIALIZED, &provided);
    if (provided < MPI_THREAD_SERIALIZED) {
        message = "this MPI library cannot serve calls from several threads";
        return false;
    }
    MPI_Comm_rank(MPI_COMM_WORLD, &own_rank);
    MPI_Comm_size(MPI_COMM_WORLD, &rank_count);
    return true;
}

void mpi_link_end()
{
    std::lock_guard<std::mutex> hold(calls);
    for (auto &s : sends)
        MPI_Wait(&s.request, MPI_STATUS_IGNORE);
    sends.clear();
    for (auto &r : receives)
        MPI_Cancel(&r.second.request);
    receives.clear();
    MPI_Finalize();
}

int mpi_rank()
{
    return own_rank;
}

int mpi_ranks()
{
    return rank_count;
}

void mpi_send(int to, int tag, const std::string &bytes)
{
    std::lock_guard<std::mutex> hold(calls);
    sends.push_back({MPI_REQUEST_NULL, bytes});
    pending_send &s = sends.back();
    // Messages here are far below 2 GiB: a sieved A's relations are a few
    // hundred kilobytes.
    MPI_Isend(s.bytes.data(), static_cast<int>(s.bytes.size()), MPI_BYTE, to, tag,
              MPI_COMM_WORLD, &s.request);
    progress_sends();
}

bool mpi_try_receive(int &source, int tag, std::string &bytes)
{
    std::lock_guard<std::mutex> hold(calls);
    progress_sends();
    auto it = receives.find(tag);
    if (it == receives.end()) {
        int waiting = 0;
        MPI_Message message;
        MPI_Status status;
        MPI_Improbe(MPI_ANY_SOURCE, tag, MPI_COMM_WORLD, &waiting, &message, &status);
        if (!waiting)
            return false;
        int size = 0;
        MPI_Get_count(&status, MPI_BYTE, &size);
        pending_receive &r = receives[tag];
        r.bytes.resize(static_cast<std::size_t>(size));
        r.source = status.MPI_SOURCE;
        MPI_Imrecv(&r.bytes[0], size, MPI_BYTE, &message, &r.request);
        it = receives.find(tag);
    }
    int done = 0;
    MPI_Test(&it->second.request, &done, MPI_STATUS_IGNORE);
    if (!done)
        return false;
    source = it->second.source;
    bytes = std::move(it->second.bytes);
    receives.erase(it);
    return true;
}

void mpi_poll_pause()
{
    std::this_thread::sleep_for(std::chrono::microseconds(1000));
}
